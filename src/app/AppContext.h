#pragma once

class HttpClient;
class Navigator;
class MessageLine;
class CredentialStore;

// The program-wide collaborators every screen is given.
struct AppContext {
    HttpClient* http = nullptr;
    Navigator* navigator = nullptr;
    MessageLine* messages = nullptr;
    CredentialStore* credentials = nullptr;
};
