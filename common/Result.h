#pragma once
// What an engine call gives back: its value, or why it has none. The engines return
// numbers and short details; each window turns an Error into text in one place.
#include <QString>

#include <cassert>
#include <utility>
#include <variant>

namespace common {

struct Error {
    int code = 0;    // the engine's own number (Winsock family, archiver family, errno...)
    QString detail;  // a name, a path or the server's words, never a finished sentence
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { assert(ok()); return std::get<0>(m_state); }
    const T& value() const { assert(ok()); return std::get<0>(m_state); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    const Error& error() const { assert(!ok()); return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// A call that gives nothing back but may fail.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_failed(true), m_error(std::move(error)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { assert(m_failed); return m_error; }

private:
    bool m_failed = false;
    Error m_error;
};

using Status = Result<void>;

}  // namespace common
