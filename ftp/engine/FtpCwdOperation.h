#pragma once

#include "ftp/engine/FtpCommandOperation.h"

// CWD to a folder key; once the server agreed, that folder is the session's current one.
class FtpCwdOperation : public FtpCommandOperation {
public:
    FtpCwdOperation(FtpOperationHost& session, const QString& folder);

protected:
    void succeeded() override;

private:
    QString m_folder;
};
