#pragma once

#include "ServiceProcess.h"
#include "api/HttpClient.h"

#include <QString>

// A new account on the running stand-in service, verified with the code from its outbox and signed
// in: the session cookie ("PHPSESSID=…"), or an empty text when a step failed.
QString signUpAndSignIn(HttpClient& http, const ServiceProcess& service, const QString& username,
                        const QString& password);
