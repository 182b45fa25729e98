/*
 * Turns error numbers into the texts the control reports with them, and maps Qt socket errors onto
 * those numbers. description looks the number up in a table that is built once. fromSocketError is
 * a plain switch, so an error raised by the Qt socket can be reported as the Winsock number that
 * OnError carries, with its text taken from description.
 */
#include "platform/net/WinsockError.h"

#include <QHash>

namespace platform::WinsockError {

QString description(int number)
{
    // Built on the first call only, as a function-local static. The texts are ASCII literals, so
    // fromLatin1 converts them unchanged. Success (0) has no entry and gets an empty text, while
    // Succeeded (40017) has its own.
    static const QHash<int, const char*> texts = {
        {OutOfMemory, "Out of memory"},
        {InvalidPropertyValue, "The property value is invalid"},
        {SetNotSupported, "The property is read-only"},
        {GetNotSupported, "The property can't be read"},
        {OpCanceled, "The operation is canceled"},
        {Access, "The requested address is a broadcast address, but flag is not set"},
        {InvalidArgument, "Invalid argument"},
        {WouldBlock, "Socket is non-blocking and the specified operation will block"},
        {InProgress, "A blocking Winsock operation in progress"},
        {AlreadyComplete, "The operation is completed. No blocking operation in progress"},
        {NotSocket, "The descriptor is not a socket"},
        {MsgTooBig, "Datagram is too large to fit into buffer and is truncated"},
        {PortNotSupported, "The specified port is not supported"},
        {AddressInUse, "Address in use"},
        {AddressNotAvailable, "Address not available from the local machine"},
        {NetworkSubsystemFailed, "Network subsystem failed"},
        {NetworkUnreachable, "The network cannot be reached from this host at this time"},
        {NetReset, "Connection has timed out when SO_KEEPALIVE is set"},
        {ConnectAborted, "Connection is aborted due to timeout or other failure"},
        {ConnectionReset, "The connection is reset by remote side"},
        {NoBufferSpace, "No buffer space is available"},
        {AlreadyConnected, "Socket is already connected"},
        {NotConnected, "Socket is not connected"},
        {SocketShutdown, "Socket has been shut down"},
        {Timedout, "Connection timed out"},
        {ConnectionRefused, "Connection refused: no server answers on that port"},
        {NotInitialized, "WinsockInit should be called first"},
        {HostNotFound, "Authoritative answer: Host not found"},
        {HostNotFoundTryAgain, "Non-Authoritative answer: Host not found"},
        {NonRecoverable, "Non-recoverable errors"},
        {NoData, "Valid name, no data record of requested type"},
        {BadState, "Wrong protocol or connection state for the requested transaction or request"},
        {InvalidArg, "The argument passed to a function was not in the correct format or in the specified range"},
        {Succeeded, "Succeeded"},
        {Unsupported, "Unsupported variant type"},
        {InvalidOp, "Invalid operation at current state"},
        {OutOfRange, "Argument is out of range"},
        {WrongProtocol, "Wrong protocol for the requested transaction or request"},
        {TlsUnavailable, "Secure connections (TLS) are not available: the OpenSSL library could not be loaded"},
        {TlsHandshakeFailed, "The secure connection (TLS) could not be set up"},
        {TlsClosedInHandshake, "The server closed the connection during the secure (TLS) handshake"},
        {CertificateRejected, "The server's certificate was not accepted"},
        {CertificateMismatch, "The data connection's certificate differs from the control connection's"},
    };
    // constFind searches without inserting, so the table never grows. Any number not listed, such
    // as 12345, gives an empty QString.
    const auto found = texts.constFind(number);
    return found == texts.constEnd() ? QString() : QString::fromLatin1(found.value());
}

int fromSocketError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return ConnectionRefused;
    // The peer closing the connection is reported as a reset: RemoteHostClosedError gives 10054,
    // ConnectionReset.
    case QAbstractSocket::RemoteHostClosedError: return ConnectionReset;
    case QAbstractSocket::HostNotFoundError: return HostNotFound;
    case QAbstractSocket::SocketAccessError: return Access;
    case QAbstractSocket::SocketResourceError: return NoBufferSpace;
    case QAbstractSocket::SocketTimeoutError: return Timedout;
    case QAbstractSocket::DatagramTooLargeError: return MsgTooBig;
    case QAbstractSocket::NetworkError: return NetworkUnreachable;
    case QAbstractSocket::AddressInUseError: return AddressInUse;
    case QAbstractSocket::SocketAddressNotAvailableError: return AddressNotAvailable;
    case QAbstractSocket::UnsupportedSocketOperationError: return WrongProtocol;
    // A temporary condition becomes WouldBlock (10035), the number for an operation that cannot
    // finish now.
    case QAbstractSocket::TemporaryError: return WouldBlock;
    case QAbstractSocket::OperationError: return InvalidOp;
    // Every Qt error not listed above, including the TLS, proxy and unknown errors, becomes
    // ConnectAborted (10053), so the result is always a number that description has a text for.
    default: return ConnectAborted;
    }
}

} // namespace platform::WinsockError
