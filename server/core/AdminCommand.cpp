#include "server/core/AdminCommand.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "server/core/ApplicationRecord.h"
#include "server/core/RequestTarget.h"

namespace server {

namespace {

int usage(std::ostream& err) {
    err << adminUsage();
    return 2;
}

bool parseMessageFields(const std::vector<std::string>& args, int defaultStoreType,
                        MessageFields& fields, std::string& error) {
    fields.storeType = defaultStoreType;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--external") {
            fields.external = true;
            continue;
        }
        if (flag == "--hidden") {
            fields.hidden = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return false;
        }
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

}  // namespace

const char* adminUsage() {
    return "usage: pawpairs_server admin --config FILE [--server FILE] COMMAND\n"
           "commands:\n"
           "  show\n"
           "  set-option NAME VALUE\n"
           "  remove-option NAME\n"
           "  add-message --title T --text M [--image NAME] [--button 1|2|3] [--url URL]\n"
           "              [--store N] [--external] [--hidden] [--id N]\n"
           "  remove-message ID\n"
           "  set-maintenance on|off\n"
           "  set-release STORETYPE VERSION\n";
}

int runAdminCommand(Storage& storage, int defaultStoreType, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err) {
    if (args.empty())
        return usage(err);
    const std::string& command = args[0];
    if (!ensureApplicationRecord(storage)) {
        err << "cannot reach the application record\n";
        return 1;
    }
    if (command == "show") {
        if (args.size() != 1)
            return usage(err);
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

    ApplicationEdit edit;
    if (command == "set-option" && args.size() == 3) {
        edit = setOptionEdit(args[1], args[2]);
    } else if (command == "remove-option" && args.size() == 2) {
        edit = removeOptionEdit(args[1]);
    } else if (command == "set-maintenance" && args.size() == 2 &&
               (args[1] == "on" || args[1] == "off")) {
        edit = setMaintenanceEdit(args[1] == "on");
    } else if (command == "set-release" && args.size() == 3) {
        int storeType = 0;
        if (!parseDecimalInt(args[1], storeType))
            return usage(err);
        edit = setReleaseEdit(storeType, args[2]);
    } else if (command == "remove-message" && args.size() == 2) {
        int id = 0;
        if (!parseDecimalInt(args[1], id))
            return usage(err);
        edit = removeMessageEdit(id);
    } else if (command == "add-message") {
        MessageFields fields;
        std::string error;
        if (!parseMessageFields(args, defaultStoreType, fields, error)) {
            err << error << "\n";
            return 2;
        }
        edit = addMessageEdit(fields);
    } else {
        return usage(err);
    }
    std::string error;
    if (!editApplicationRecord(storage, edit, error)) {
        err << error << "\n";
        return 1;
    }
    rapidjson::Document record;
    if (readApplicationRecord(storage, record) && record.HasMember("version"))
        out << "application record saved, version " << record["version"].GetInt() << "\n";
    return 0;
}

}  // namespace server
