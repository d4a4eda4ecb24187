/*
 * Carries out one admin command given as a list of words. runAdminCommand takes the reason out,
 * notes which account is running it, and picks a branch by the command's name and its number of
 * arguments. Branches that change something call an action that returns an ActionOutcome, whose
 * summary or error is printed. The exit code is 0 for success, 1 when the work failed or was
 * refused, and 2 when the command line was wrong. Setting the password and reading the audit log
 * come before the application record is ensured; the other commands need that record first.
 */
#include "server/core/AdminCommand.h"

#include <pwd.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>
#include <iostream>

#include "server/core/ApplicationRecord.h"
#include "server/core/OperatorActions.h"
#include "server/core/RequestTarget.h"

namespace server {

namespace {

// Exit code 2 marks a command line that could not be understood, as opposed to 1 for a command
// that failed.
int usage(std::ostream& err) {
    err << adminUsage();
    return 2;
}

// Reads the message options that follow the command's name and its positional arguments.
bool parseMessageFields(const std::vector<std::string>& args, size_t first, int defaultStoreType,
                        MessageFields& fields, std::string& error) {
    // Set before the loop, so that --store replaces it when given.
    fields.storeType = defaultStoreType;
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--external") {
            fields.external = true;
            continue;
        }
        if (flag == "--hidden") {
            fields.hidden = true;
            continue;
        }
        // The options without a value were dealt with above, so they may stand last; "--title" as
        // the last word ends here with "--title needs a value".
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return false;
        }
        // Steps over the value, whatever it looks like: in "--title --hidden" the title becomes
        // "--hidden". An option given twice keeps its last value.
        const std::string& value = args[++i];
        if (flag == "--title") {
            fields.title = value;
        } else if (flag == "--text") {
            fields.text = value;
        } else if (flag == "--image") {
            fields.image = value;
        } else if (flag == "--url") {
            fields.url = value;
        } else if (flag == "--button" || flag == "--store" || flag == "--id") {
            int number = 0;
            // Refuses text and negative numbers alike, so "--store -1" gives "--store needs a
            // whole number". The choice below yields a reference to one of three fields, and the
            // number is assigned to that one.
            if (!parseDecimalInt(value, number) || number < 0) {
                error = flag + " needs a whole number";
                return false;
            }
            (flag == "--button"  ? fields.button
             : flag == "--store" ? fields.storeType
                                 : fields.id) = number;
        } else {
            error = "unknown option " + flag;
            return false;
        }
    }
    return true;
}

// Takes "--reason WHY" out of the arguments, wherever it stands.
bool takeReason(std::vector<std::string>& args, std::string& reason) {
    // False only when --reason is the last word and has no value; without the option the reason
    // stays empty and the result is true.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--reason")
            continue;
        if (i + 1 >= args.size())
            return false;
        reason = args[i + 1];
        // Both words go, so the later counts see only the command and its arguments: "set-coins 7
        // 100 --reason refund" has five words and leaves three. The reason was copied before, as
        // erasing destroys the original.
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return true;
    }
    return true;
}

// One line from the input; on a terminal without echo.
bool readSecretLine(std::istream& in, bool fromTerminal, std::string& line) {
    termios saved{};
    // Stays false when the input is no terminal or its settings cannot be read, and then nothing
    // is changed or restored.
    bool quiet = fromTerminal && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    bool ok = static_cast<bool>(std::getline(in, line));
    // Restored whether or not a line was read, or the shell would be left without echo. The line
    // break stands in for the Enter key, which was not shown either.
    if (quiet) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
    // Input with Windows line ends would otherwise make the carriage return part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return ok;
}

// A null stream means standard input. Only a person at a terminal is prompted and must type the
// password twice; a pipe or a given stream supplies a single line. Prompts go to err, so that out
// carries nothing but the result.
int setPassword(Storage& storage, const Operator& who, std::istream* in, std::ostream& out,
                std::ostream& err) {
    bool fromTerminal = in == nullptr && isatty(STDIN_FILENO);
    std::istream& input = in != nullptr ? *in : std::cin;
    std::string password, again;
    if (fromTerminal)
        err << "New operator password: " << std::flush;
    if (!readSecretLine(input, fromTerminal, password)) {
        err << "no password given on standard input\n";
        return 1;
    }
    if (fromTerminal) {
        err << "Once more: " << std::flush;
        if (!readSecretLine(input, fromTerminal, again) || again != password) {
            err << "the two passwords differ\n";
            return 1;
        }
    }
    ActionOutcome outcome = setOperatorPassword(storage, who, password);
    if (!outcome.ok) {
        err << outcome.error << "\n";
        return 1;
    }
    out << outcome.summary << "\n";
    return 0;
}

int showAudit(Storage& storage, int count, std::ostream& out, std::ostream& err) {
    std::vector<AuditEntry> entries;
    if (storage.readAudit(count, entries) != StorageStatus::Ok) {
        err << "cannot read the audit log\n";
        return 1;
    }
    for (const AuditEntry& e : entries) {
        std::time_t time = static_cast<std::time_t>(e.time);
        std::tm utc{};
        // The time is split up as UTC, so the output does not depend on the server's time zone; a
        // time of 0 prints as "1970-01-01 00:00:00 UTC".
        gmtime_r(&time, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
        out << stamp << " UTC  " << e.operatorName << " (" << e.peer << ")  " << e.action;
        if (!e.detail.empty())
            out << "  " << e.detail;
        if (!e.reason.empty())
            out << "  because: " << e.reason;
        out << "\n";
    }
    return 0;
}

// Prints the whole record as indented JSON, built in memory first and then written in one go.
int showRecord(Storage& storage, std::ostream& out, std::ostream& err) {
    rapidjson::Document record;
    if (!readApplicationRecord(storage, record)) {
        err << "cannot read the application record\n";
        return 1;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    record.Accept(writer);
    out << buffer.GetString() << "\n";
    return 0;
}

// The account that runs the command: who made the change.
Operator commandLineOperator() {
    std::string name;
    // Goes by the effective user, so a command run through sudo is noted under the account it runs
    // as. A user id without an account entry, as can happen in a container, gives for example "uid
    // 1000 (admin command)".
    if (const passwd* account = getpwuid(geteuid()); account != nullptr && account->pw_name)
        name = account->pw_name;
    else
        name = "uid " + std::to_string(geteuid());
    return Operator{name + " (admin command)", "command line"};
}

}  // namespace

// A new command needs both a line here and a branch in runAdminCommand, as the two are not linked.
const char* adminUsage() {
    return "usage: pawpairs_server admin --config FILE [--server FILE] COMMAND [--reason WHY]\n"
           "commands:\n"
           "  show\n"
           "  set-option NAME VALUE\n"
           "  remove-option NAME\n"
           "  add-message --title T --text M [--image NAME] [--button 1|2|3] [--url URL]\n"
           "              [--store N] [--external] [--hidden] [--id N]\n"
           "  edit-message ID --title T --text M [the other add-message options]\n"
           "  remove-message ID\n"
           "  set-maintenance on|off\n"
           "  set-release STORETYPE VERSION\n"
           "  set-coins UID COINS --reason WHY\n"
           "  set-password        (reads the console's operator password from standard input)\n"
           "  audit [COUNT]\n"
           "  backup FILE         (a consistent copy, while the backend runs)\n"
           "  restore FILE        (into a stopped backend's data, or an empty database)\n";
}

int runAdminCommand(Storage& storage, int defaultStoreType, const std::vector<std::string>& given,
                    std::ostream& out, std::ostream& err, std::istream* in) {
    std::vector<std::string> args = given;
    std::string reason;
    // Checked again after the reason is taken out, because "--reason WHY" alone leaves no command
    // and args[0] would not exist.
    if (args.empty() || !takeReason(args, reason) || args.empty())
        return usage(err);
    // A reference into args, so it may be taken only after takeReason has erased its words.
    const std::string& command = args[0];
    Operator who = commandLineOperator();
    if (command == "set-password")
        return args.size() == 1 ? setPassword(storage, who, in, out, err) : usage(err);
    if (command == "audit") {
        // Used when no count is given; parseDecimalInt overwrites it otherwise, and a count below
        // 1 is answered with the usage text.
        int count = 50;
        if (args.size() > 2 ||
            (args.size() == 2 && (!parseDecimalInt(args[1], count) || count < 1)))
            return usage(err);
        return showAudit(storage, count, out, err);
    }
    if (!ensureApplicationRecord(storage)) {
        err << "cannot reach the application record\n";
        return 1;
    }
    if (command == "show")
        return args.size() == 1 ? showRecord(storage, out, err) : usage(err);

    ActionOutcome outcome;
    // The argument count is part of each condition, so "set-option NAME" without a value matches
    // no branch and ends in the usage text at the bottom.
    if (command == "set-option" && args.size() == 3) {
        outcome = setOption(storage, who, args[1], args[2], reason);
    } else if (command == "remove-option" && args.size() == 2) {
        outcome = removeOption(storage, who, args[1], reason);
    } else if (command == "set-maintenance" && args.size() == 2 &&
               (args[1] == "on" || args[1] == "off")) {
        outcome = setMaintenance(storage, who, args[1] == "on", reason);
    } else if (command == "set-release" && args.size() == 3) {
        int storeType = 0;
        if (!parseDecimalInt(args[1], storeType))
            return usage(err);
        outcome = setRelease(storage, who, storeType, args[2], reason);
    } else if (command == "remove-message" && args.size() == 2) {
        int id = 0;
        if (!parseDecimalInt(args[1], id))
            return usage(err);
        outcome = removeMessage(storage, who, id, reason);
    } else if (command == "set-coins" && args.size() == 3) {
        int uid = 0, coins = 0;
        if (!parseDecimalInt(args[1], uid) || !parseDecimalInt(args[2], coins))
            return usage(err);
        outcome = setPlayerCoins(storage, who, uid, coins, reason);
    } else if (command == "add-message" || (command == "edit-message" && args.size() >= 2)) {
        bool editing = command == "edit-message";
        MessageFields fields;
        std::string error;
        // The options start after the command's name, and for edit-message after the ID as well,
        // hence index 1 or 2.
        if (!parseMessageFields(args, editing ? 2 : 1, defaultStoreType, fields, error)) {
            err << error << "\n";
            return 2;
        }
        // Parsed after the options, so the ID given by position wins over an --id among them.
        if (editing && !parseDecimalInt(args[1], fields.id))
            return usage(err);
        outcome = editing ? editMessage(storage, who, fields, reason)
                          : addMessage(storage, who, fields, reason);
    } else {
        return usage(err);
    }
    // The common end of the branches that changed something: the action's own error text goes to
    // err, its summary to out.
    if (!outcome.ok) {
        err << outcome.error << "\n";
        return 1;
    }
    out << outcome.summary << "\n";
    return 0;
}

}  // namespace server
