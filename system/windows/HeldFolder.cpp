/*
 * Opens a folder by its path, steps into folders below it and lists what it holds. Each step joins
 * a name to m_path and looks the result up on disk, so an object carries a path and a null second
 * member. A step that fails gives an empty result, since the look-ups report through error codes.
 */
#include "HeldFolder.h"

#include <system_error>

namespace varnholt {

namespace fs = std::filesystem;

// unique_ptr needs this type complete where the destructor and the moves are defined below.
struct HeldFolder::Held {};

HeldFolder::HeldFolder(fs::path path, std::unique_ptr<Held> held)
    : m_path(std::move(path))
    , m_held(std::move(held)) {}

HeldFolder::HeldFolder(HeldFolder &&other) noexcept = default;
HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept = default;
HeldFolder::~HeldFolder() = default;

std::optional<HeldFolder> HeldFolder::Open(const fs::path &path) {
    std::error_code error;
    // This look-up follows links, so the starting folder may itself be a link; Sub and Enter use
    // symlink_status and turn links down.
    if (!fs::is_directory(path, error)) {
        return std::nullopt;
    }
    return HeldFolder(path, nullptr);
}

std::optional<HeldFolder> HeldFolder::Sub(const fs::path &name) const {
    const fs::path folder = m_path / name;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (error || status.type() != fs::file_type::directory) {
        return std::nullopt;
    }
    return HeldFolder(folder, nullptr);
}

EnteredFolder HeldFolder::Enter(const fs::path &name) const {
    const fs::path folder = m_path / name;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (error) {
        return {};
    }
    if (status.type() == fs::file_type::directory) {
        return {HeldFolder(folder, nullptr), false};
    }
    return {std::nullopt, fs::is_symlink(status)};
}

std::vector<HeldFolder::Entry> HeldFolder::List() const {
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator entry(m_path, fs::directory_options::skip_permission_denied, error),
         end;
         !error && entry != end; entry.increment(error)) {
        // The listing's own kinds, which cost no look-up per entry.
        std::error_code kindError;
        // Links are asked for first: is_directory follows them and would report a link to a folder
        // as Folder.
        const Kind kind = entry->is_symlink(kindError)        ? Kind::Link
                          : entry->is_directory(kindError)    ? Kind::Folder
                          : entry->is_regular_file(kindError) ? Kind::File
                                                              : Kind::Other;
        if (!kindError) {
            entries.push_back({entry->path().filename(), kind});
        }
    }
    return entries;
}

} // namespace varnholt
