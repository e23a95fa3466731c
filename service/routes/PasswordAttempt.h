#pragma once

#include "core/Service.h"

#include <string>

namespace velmor::service::limits {

constexpr std::size_t maxPasswordBytes = 1024;

// The key of a request's client address.
std::string clientKey(const httplib::Request& request);

// Password checks are limited so that guessing stays expensive without handing strangers a way to
// lock the owner out: an account tried from one client address, and one client address over all
// accounts, are refused for a while after repeated failures (429), while an account's failures from
// everywhere only add a short, growing pause before each check. Every attempt is counted before its
// password is checked, so a burst of parallel attempts cannot pass a limit together.
class PasswordAttempt {
public:
    // Throws 429 when the account from this client, or this client, must wait; otherwise counts the
    // attempt and takes the account's pause.
    PasswordAttempt(Service& service, const httplib::Request& request, const std::string& username);
    // Checks the password against an account's hash (empty: no such account, which costs the same).
    bool check(const std::string& hash, const std::string& password);

private:
    Service& m_service;
    std::string m_accountClient;
    std::string m_client;
    std::string m_account;
};

// Forgets the failures of an account (from this client, and its pause) once its owner proved who
// they are another way (a password reset).
void forgiveFailures(Service& service, const httplib::Request& request, const std::string& username);

} // namespace velmor::service::limits
