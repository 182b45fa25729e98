#pragma once

#include "platform/archivers/kit/UniqueFd.h"

#include <QByteArray>

namespace arckit {

// The folder members are written below, held open. Paths below it are walked one name at a time
// without following links, and a link's text is resolved through the links already in place, so
// nothing is written, linked or pointed outside through links an archive planted.
class TargetFolder {
public:
    // The folder holding a relative path's last name, and that name.
    struct Parent {
        UniqueFd fd;        // invalid when the walk failed
        QByteArray leaf;
        bool viaLink = false;  // a name on the way is a link
    };

    // Opens the folder itself; its own path may hold links, as the user chose it.
    bool open(const QByteArray& path);
    int fd() const { return m_fd.get(); }

    // Walks to the folder of relative ("a/b/name"), making missing folders when create.
    Parent parentOf(const QByteArray& relative, bool create) const;
    // Whether a link placed at relative with that text leads below the folder, resolved through
    // the links now in place; names not there yet are taken as written.
    bool linkStaysInside(const QByteArray& relative, const QByteArray& text) const;
    // The text of the link at relative (whose folders are real folders), empty when none.
    QByteArray linkText(const QByteArray& relative) const;

private:
    static constexpr int maxLinkHops = 40;  // as the kernel allows, then it counts as a loop

    UniqueFd m_fd;
};

} // namespace arckit
