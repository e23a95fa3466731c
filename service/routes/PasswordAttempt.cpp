/*
 * Charges each password try to its counters and settles them by the outcome. The constructor
 * claims from the account-and-address limit, then the address limit, and sleeps the account's
 * pause if neither refuses. A correct password in check then clears or refunds those claims; a
 * wrong one leaves them standing.
 */
#include "PasswordAttempt.h"

#include <httplib.h>

#include <thread>

namespace velmor::service::limits {

namespace {

std::string accountKey(const std::string& username)
{
    // The cut keeps keys short however long the typed name is.
    return "account:" + username.substr(0, 100);
}

// An account as tried from one client address.
std::string accountClientKey(const std::string& username, const httplib::Request& request)
{
    return accountKey(username) + '\n' + request.remote_addr;
}

} // namespace

std::string clientKey(const httplib::Request& request)
{
    return "client:" + request.remote_addr;
}

PasswordAttempt::PasswordAttempt(Service& service, const httplib::Request& request,
                                 const std::string& username)
    : m_service(service), m_accountClient(accountClientKey(username, request)), m_client(clientKey(request)),
      m_account(accountKey(username))
{
    std::int64_t wait = service.accountFailures().claim(m_accountClient);
    if (wait == 0) {
        wait = service.clientFailures().claim(m_client);
        // The address limit refused this attempt before a password was checked, so it must not
        // count against the account.
        if (wait > 0)
            service.accountFailures().refund(m_accountClient);
    }
    if (wait > 0)
        throw HttpError{429, "Çok fazla hatalı giriş denemesi. Lütfen " + std::to_string(wait) +
                                 " saniye sonra tekrar deneyin."};
    std::this_thread::sleep_for(service.accountDelays().claim(m_account));
}

bool PasswordAttempt::check(const std::string& hash, const std::string& password)
{
    if (!m_service.verifyPassword(hash, password))
        return false;
    m_service.accountFailures().succeeded(m_accountClient);
    // Gives back this attempt only: clearing the address's count would let one good login wipe out
    // failures on other accounts.
    m_service.clientFailures().refund(m_client);
    m_service.accountDelays().succeeded(m_account);
    return true;
}

void forgiveFailures(Service& service, const httplib::Request& request, const std::string& username)
{
    service.accountFailures().succeeded(accountClientKey(username, request));
    service.accountDelays().succeeded(accountKey(username));
}

} // namespace velmor::service::limits
