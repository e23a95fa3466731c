#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmor::service {

// What velmor-service's command line asks for. Parsing has no effects, so that a test can go
// through every case without starting the service.
struct CommandLine {
    enum class Action { Serve, DecidePayment, SeedNotes, ShowHelp, ShowVersion, Fail };

    Action action = Action::Serve;
    std::filesystem::path dataDir;
    int port = 8443;
    bool seedDemo = false;
    // With DecidePayment: approve-payment (true) or reject-payment (false), and for which payment.
    bool approve = false;
    std::string paymentId;
    // The reason given to a rejected payment.
    std::string note;
    // With SeedNotes: the account that gets generated notes, and how many.
    std::string username;
    long long noteCount = 0;
    // With ShowHelp and ShowVersion: what to print; with Fail: why the command line is refused.
    std::string text;
};

// `arguments` as main() receives them, the program's name first.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

} // namespace velmor::service
