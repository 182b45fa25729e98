#pragma once

#include "ftp/engine/SftpOperation.h"

#include <functional>

// One request whose answer is a status: make a folder, rename, remove a file.
class SftpRequestOperation : public SftpOperation {
public:
    using Build = std::function<void(SftpWriter& packet)>;

    SftpRequestOperation(SftpOperationHost& host, quint8 type, Build build)
        : SftpOperation(host), m_type(type), m_build(std::move(build))
    {
    }

    void Start() override
    {
        SftpWriter packet = request(m_type);
        m_build(packet);
        send(packet, [this](quint8 type, SftpReader& body) { finishOnStatus(type, body); });
    }

private:
    quint8 m_type;
    Build m_build;
};
