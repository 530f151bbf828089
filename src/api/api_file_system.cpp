#include "api/api_file_system.h"

#include <algorithm>
#include <cstdlib>

namespace velk::api {

bool ApiFileSystem::Fetch(const std::string& name) {
    if (memory_.files.count(name)) return true;
    if (read_ == nullptr || std::find(asked_.begin(), asked_.end(), name) != asked_.end()) return false;
    unsigned char* data = nullptr;
    size_t size = 0;
    const int rc = read_(context_, name.c_str(), &data, &size);
    if (rc != 0 || (data == nullptr && size != 0)) {
        std::free(data);
        asked_.push_back(name);
        return false;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    std::free(data);
    memory_.files[name] = std::move(text);
    return true;
}

std::unique_ptr<InputFile> ApiFileSystem::Open(const std::string& name) {
    if (!Fetch(name)) return nullptr;
    return memory_.Open(name);
}

PathKind ApiFileSystem::Kind(const std::string& name) {
    return Fetch(name) ? memory_.Kind(name) : PathKind::Missing;
}

std::unique_ptr<OutputFile> ApiFileSystem::Create(const std::string& name) {
    if (std::find(created_.begin(), created_.end(), name) == created_.end()) created_.push_back(name);
    // A file written replaces what was given under its name only once it
    // is complete; until then the given contents stay readable.
    return memory_.Create(name);
}

std::vector<std::string> ApiFileSystem::Written() const {
    std::vector<std::string> names;
    for (const std::string& name : created_)
        if (memory_.files.count(name)) names.push_back(name);
    return names;
}

}  // namespace velk::api
