#pragma once

class HttpClient;
class Navigator;
class MessageLine;
class CredentialStore;
class DesktopServices;

// The program-wide collaborators every screen is given.
struct AppContext {
    HttpClient* http = nullptr;
    Navigator* navigator = nullptr;
    MessageLine* messages = nullptr;
    CredentialStore* credentials = nullptr;
    DesktopServices* desktop = nullptr;
};
