/*
 * Keeps the game's files under one data folder and turns requested names into ones that can be
 * used there. Reading, writing, testing and deleting share one route: FolderPath refuses a folder
 * not made of safe names, then SafeFileName rewrites the file name instead of refusing it, so a
 * write and a later read of the same odd name meet at the same file. The data folder is chosen on
 * first use and kept until SetDataFolder replaces it.
 */
#include "engine/platform/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string& DataFolderRef() {
    static std::string folder;
    return folder;
}

// ---- SafeFileName ---------------------------------------------------------------------------------

constexpr char kReplacement = '_';
/// Stands in for a name that had nothing usable in it.
constexpr std::string_view kUnnamed = "unnamed";
/// Bytes of "-" + 8 hex digits.
constexpr size_t kHashBytes = 9;
/// An extension kept past a cut or a hash is at most this long, dot included (".jpeg", ".json").
constexpr size_t kMaxExtensionBytes = 10;

bool IsAllowedAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ' ' || c == '(' || c == ')' || c == '+';
}

// Letters and signs of every script stay; what goes is what is invisible, reorders text, breaks
// lines, or only looks like a slash, so a file name always reads as what it is.
bool IsAllowedNonAscii(char32_t cp) {
    if (cp < 0xA0) return false; // C1 controls
    if (cp == 0xAD || cp == 0x34F || cp == 0x61C || cp == 0x180E) return false;
    if (cp >= 0x200B && cp <= 0x200F) return false; // zero-width, direction marks
    if (cp >= 0x2028 && cp <= 0x202E) return false; // line and paragraph separators, embeddings
    if (cp >= 0x2060 && cp <= 0x206F) return false; // word joiner, isolates, invisible operators
    if (cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB)) return false;
    if (cp == 0x2044 || cp == 0x2215 || cp == 0x2216 || cp == 0x29F8 || cp == 0x29F9 || cp == 0xFE68 ||
        cp == 0xFF0F || cp == 0xFF3C)
        return false;                                 // slash look-alikes
    if (cp >= 0xE000 && cp <= 0xF8FF) return false;   // private use
    if (cp >= 0xFDD0 && cp <= 0xFDEF) return false;   // non-characters
    if ((cp & 0xFFFE) == 0xFFFE) return false;        // U+xxFFFE, U+xxFFFF
    if (cp >= 0xE0000 && cp <= 0xE007F) return false; // tag characters
    if (cp >= 0xF0000) return false;                  // private use planes
    return true;
}

// Decodes one UTF-8 sequence at `i`; false (consuming one byte) for anything malformed, overlong or
// a surrogate.
bool NextCodePoint(std::string_view s, size_t& i, char32_t& cp, size_t& len) {
    const unsigned char c = (unsigned char)s[i];
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte such
    // as 0x80 matches no pattern and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        len = 1;
        ++i;
        return false;
    }
    char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = (unsigned char)s[i + k];
        if ((d & 0xC0) != 0x80) {
            len = 1;
            ++i;
            return false;
        }
        v = (v << 6) | (d & 0x3F);
    }
    // Smallest value each length may encode, indexed by n. The bytes C0 AF decode to 0x2F, a '/',
    // but that is below 0x80, so the overlong form is rejected and cannot pass as a slash.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        len = 1;
        ++i;
        return false;
    }
    cp = v;
    len = n;
    i += n;
    return true;
}

// Windows refuses these as file names with any extension; cheap to avoid, and files get copied around.
bool IsReservedDeviceName(std::string_view name) {
    // Only the part before the first dot counts: "com1.tar.gz" is reserved through "COM1", while
    // "com10.txt" is not, its stem being five long.
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = (char)std::toupper((unsigned char)c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

std::string HashSuffix(std::string_view input) {
    uint64_t h = 14695981039346656037ull; // FNV-1a: stable across runs and builds
    for (unsigned char c : input) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "-%08x", unsigned((h ^ (h >> 32)) & 0xFFFFFFFFu));
    return buf;
}

// The largest cut at or below `limit` that does not split a UTF-8 sequence.
size_t Utf8Cut(std::string_view s, size_t limit) {
    // Past this check s[limit] is a real byte. For the bytes 61 C3 A9 and a limit of 2, s[2] is a
    // continuation byte, so the cut moves back to 1.
    if (limit >= s.size()) return s.size();
    while (limit > 0 && ((unsigned char)s[limit] & 0xC0) == 0x80)
        --limit;
    return limit;
}

// `changed` is set but never cleared, so earlier changes stay recorded. Text made only of dots and
// spaces becomes empty, which the caller has to handle.
void TrimDotsAndSpaces(std::string& s, bool& changed) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == '.' || s[b] == ' '))
        ++b;
    while (e > b && (s[e - 1] == '.' || s[e - 1] == ' '))
        --e;
    if (b != 0 || e != s.size()) {
        changed = true;
        s = s.substr(b, e - b);
    }
}

// ---- files ----------------------------------------------------------------------------------------

std::string Errno() {
    return std::strerror(errno);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// For a message: printable ASCII as it is, everything else as \xNN, and not too long.
std::string Printable(std::string_view text) {
    constexpr size_t kMaxShown = 80;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        const unsigned char c = (unsigned char)text[i];
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    if (text.size() > kMaxShown) out += "...";
    return out;
}

// A folder the game named: relative, '/'-separated, every part its own safe name.
bool IsAcceptableFolder(std::string_view folder) {
    // An empty folder means the data folder itself. One trailing slash is allowed, so "saves/"
    // passes; "/saves", "a//b" and "/" leave an empty part and fail, and ".." fails because
    // SafeFileName would rewrite it.
    if (folder.empty()) return true;
    if (folder.back() == '/') folder.remove_suffix(1);
    while (true) {
        const size_t slash = folder.find('/');
        const std::string_view part = folder.substr(0, slash);
        if (part.empty() || !IsSafeFileName(part)) return false;
        if (slash == std::string_view::npos) return true;
        folder.remove_prefix(slash + 1);
    }
}

std::optional<fs::path> FolderPath(std::string_view folder, std::string* error) {
    if (!IsAcceptableFolder(folder)) {
        const std::string what = "user files folder \"" + Printable(folder) +
                                 "\" is not a relative folder of safe names; nothing was read or written";
        LogWarning(what);
        SetError(error, what);
        return std::nullopt;
    }
    fs::path p(DataFolder());
    // Appending an absolute path would replace the data folder, so the check above has to come
    // first.
    if (!folder.empty()) p /= fs::path(std::string(folder));
    return p;
}

} // namespace

const std::string& DataFolder() {
    std::string& f = DataFolderRef();
    // Tries a non-empty environment variable, then SDL's per-user folder, then the temporary
    // folder. An error while creating the folder is not reported here.
    if (f.empty()) {
        if (const char* env = std::getenv("KIVO_DATA_DIR"); env && *env) {
            f = env;
        } else if (char* p = SDL_GetPrefPath("Kivo", "KivoHouse")) {
            f = p;
            // The string from SDL_GetPrefPath belongs to the caller.
            SDL_free(p);
        } else {
            f = (fs::temp_directory_path() / "kivo-house").string();
        }
        std::error_code ec;
        fs::create_directories(f, ec);
    }
    return f;
}

// An empty path makes the next DataFolder call choose again.
void SetDataFolder(std::string path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    DataFolderRef() = std::move(path);
}

// Cleans the name one character at a time, then adds a hash of the original if anything changed or
// the result is too long. "a/b.txt" and "a:b.txt" both clean to "a_b.txt"; the hash is what tells
// them apart, giving "a_b-", eight hex digits and ".txt".
std::string SafeFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    bool changed = name.empty();
    for (size_t i = 0; i < name.size();) {
        const size_t at = i;
        char32_t cp = 0;
        size_t len = 0;
        const bool valid = NextCodePoint(name, i, cp, len);
        if (valid && cp < 0x80 && IsAllowedAscii((unsigned char)cp)) {
            if (cp == '.' && !out.empty() && out.back() == '.') { // ".." never survives
                changed = true;
                continue;
            }
            out += char(cp);
        } else if (valid && cp >= 0x80 && IsAllowedNonAscii(cp)) {
            out.append(name.substr(at, len));
        } else {
            out += kReplacement;
            changed = true;
        }
    }
    TrimDotsAndSpaces(out, changed);
    // Runs after the trim, so " con.txt" is caught too; it becomes "_con.txt" before the hash goes
    // in.
    if (!out.empty() && IsReservedDeviceName(out)) {
        out.insert(out.begin(), kReplacement);
        changed = true;
    }
    if (out.empty()) {
        out = kUnnamed;
        changed = true;
    }
    if (!changed && out.size() <= kMaxSafeFileNameBytes) return out;

    // Keep a short plain extension past the hash, so the file keeps its type.
    std::string ext;
    // A dot with one to nine letters or digits after it qualifies, such as ".json" in "a.json".
    if (const size_t dot = out.rfind('.'); dot != std::string::npos && dot > 0 && out.size() - dot >= 2 &&
                                           out.size() - dot <= kMaxExtensionBytes) {
        bool plain = true;
        for (size_t k = dot + 1; k < out.size(); ++k)
            plain = plain && std::isalnum((unsigned char)out[k]);
        if (plain) {
            ext = out.substr(dot);
            out.resize(dot);
        }
    }
    // Leaves room for the hash and the extension. Those take up to 9 + 10 bytes, so a
    // kMaxSafeFileNameBytes below 19 could wrap this subtraction.
    out.resize(Utf8Cut(out, kMaxSafeFileNameBytes - kHashBytes - ext.size()));
    bool ignored = false;
    TrimDotsAndSpaces(out, ignored);
    if (out.empty()) out = kUnnamed;
    return out + HashSuffix(name) + ext;
}

// Relies on SafeFileName returning a clean name that fits untouched.
bool IsSafeFileName(std::string_view name) {
    return !name.empty() && SafeFileName(name) == name;
}

// Writes a temporary and renames it over `path`, so a reader sees the old content or the whole new
// one. The temporary sits in the same folder because rename cannot cross file systems. A failure
// up to the rename leaves the old file alone.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    const fs::path target(path);
    // A leading dot is something SafeFileName never gives, so the temporary can never be another
    // user file.
    const std::string tmp = (target.parent_path() / ("." + target.filename().string() + ".tmp")).string();
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, "cannot create " + tmp + ": " + Errno());
        return false;
    }
    // The error text is built first, before close and unlink can overwrite errno. `fd` is captured
    // by reference, so setting it to -1 below prevents a second close.
    auto fail = [&](const std::string& what) {
        SetError(error, what + ": " + Errno());
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 does not set errno, so a value is supplied for the message.
            if (n == 0) errno = EIO;
            return fail("cannot write " + tmp);
        }
        done += size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // partial content.
    if (::fsync(fd) != 0) return fail("cannot flush " + tmp);
    // Closing can report a delayed write error, so its result counts too.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot flush " + tmp);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path);
    // Make the rename itself durable.
    std::string dir = target.parent_path().string();
    if (dir.empty()) dir = ".";
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    return WriteFileAtomic(path, std::span<const uint8_t>((const uint8_t*)bytes.data(), bytes.size()), error);
}

// Builds the path without creating the subfolder or looking for the file. A refused folder gives
// an empty string and is still logged.
std::string UserFilePath(std::string_view folder, std::string_view name) {
    auto dir = FolderPath(folder, nullptr);
    return dir ? (*dir / SafeFileName(name)).string() : std::string();
}

bool WriteUserFile(std::string_view folder, std::string_view name, std::span<const uint8_t> bytes,
                   std::string* error) {
    auto dir = FolderPath(folder, error);
    if (!dir) return false;
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) {
        SetError(error, "cannot create the folder " + dir->string() + ": " + ec.message());
        return false;
    }
    return WriteFileAtomic((*dir / SafeFileName(name)).string(), bytes, error);
}

std::optional<std::vector<uint8_t>> ReadUserFile(std::string_view folder, std::string_view name,
                                                 std::string* error) {
    auto dir = FolderPath(folder, error);
    if (!dir) return std::nullopt;
    const std::string path = (*dir / SafeFileName(name)).string();
    // Non-blocking only so that a stray FIFO cannot hang the game; regular files ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError(error, "cannot open " + path + ": " + Errno());
        return std::nullopt;
    }
    struct stat st {};
    // Tests the open descriptor, not the path, so the file checked is the file read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetError(error, path + " is not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    // The reported size is only a first guess. A 100-byte file fills the buffer, which grows to
    // 4196, then a read of 0 ends the loop and the result is cut to 100. Without the growth, a
    // full buffer would ask for 0 bytes and mistake the answer for the end. An empty file gives an
    // empty vector, not nullopt.
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t done = 0;
    while (true) {
        if (done == bytes.size()) bytes.resize(bytes.size() + 4096); // the file may have grown
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(error, "cannot read " + path + ": " + Errno());
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

bool UserFileExists(std::string_view folder, std::string_view name) {
    auto dir = FolderPath(folder, nullptr);
    // An error during the test reads as false, as does a refused folder.
    std::error_code ec;
    return dir && fs::is_regular_file(*dir / SafeFileName(name), ec);
}

bool DeleteUserFile(std::string_view folder, std::string_view name, std::string* error) {
    auto dir = FolderPath(folder, error);
    if (!dir) return false;
    const std::string path = (*dir / SafeFileName(name)).string();
    // A file that is already gone counts as deleted.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    SetError(error, "cannot delete " + path + ": " + Errno());
    return false;
}

} // namespace engine
