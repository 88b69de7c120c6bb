#pragma once

#include <QString>

#include <optional>

namespace rz {

// Where the router is, when the user named no address: the SIP registrar stands in only when
// it lies in the home network. The router sync logs in over plain HTTP, so a registrar at a
// provider ("sip.provider.example") must never receive the router password's digest.
class RouterAddress {
public:
    // A loopback, private (RFC 1918), link-local or IPv6 unique-local address, or a name of a
    // single label or ending in ".box", ".local", ".lan" or ".home.arpa". A text that is no
    // host name at all (blanks, "/", "@", "?" …) is never local.
    static bool isLocal(const QString& host);

    // The host of a registrar as the user typed it: blanks trimmed, a port after the host
    // dropped (the router's own ports are used), an IPv6 address in brackets so it can stand
    // in a URL. Nothing when no local host remains.
    static std::optional<QString> localHostOfRegistrar(const QString& registrar);

    // Why an address the user types cannot be kept, in German, or nothing: blanks inside,
    // line breaks or control characters, or more than maxLength characters (a host name's
    // limit). Blanks at the ends are allowed; the address is used trimmed.
    static std::optional<QString> problem(const QString& typed);
    static constexpr qsizetype maxLength = 253;
};

} // namespace rz
