#pragma once

#include "ServiceProcess.h"
#include "TestContext.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"

// The client's collaborators for end-to-end tests, trusting the running service's certificate.
struct EndToEndClient : ServiceClient {
    explicit EndToEndClient(const ServiceProcess& service) : ServiceClient(service.caFile(), service.origin()) {}

    // A new login screen alone on the stack, its fields filled in.
    LoginScreen* openLogin(const QString& user, const QString& password)
    {
        auto* login = new LoginScreen(context());
        navigator.clearAndShow(login);
        login->setUsername(user);
        login->setPassword(password);
        return login;
    }
    HomeScreen* home() const { return qobject_cast<HomeScreen*>(navigator.top()); }
};
