#pragma once

#include <string>

namespace velmor::tls {

// A private certificate authority and a server certificate it signed, all PEM text.
// The server certificate names "localhost" and 127.0.0.1, so a client that trusts the
// authority can verify a service on loopback the ordinary way.
struct LoopbackCertificates {
    std::string caCertificatePem;
    std::string serverCertificatePem;
    std::string serverKeyPem;
};

// Makes fresh keys (EC P-256) and certificates; throws std::runtime_error on failure.
LoopbackCertificates makeLoopbackCertificates(const std::string& organisation, int validDays);

} // namespace velmor::tls
