/*
 * Reads JSON in two steps: a bracket scan refuses text that nests too deep, then nlohmann parses
 * the rest and its exceptions become messages. Both steps describe a position through the same
 * line and column count.
 */
#include "engine/core/json_read.h"

namespace engine {

int JsonNestingDepth(std::string_view text, int maxDepth, size_t* tooDeepAt) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and brackets inside strings are not counted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // With maxDepth 2, the text "[[[" stops at offset 2 and returns 3.
            if (depth > maxDepth) {
                if (tooDeepAt) *tooDeepAt = i;
                return depth;
            }
        } else if (c == ']' || c == '}') {
            // A stray closer leaves the depth at 0; malformed text is left for the parser to
            // report.
            if (depth > 0) --depth;
        }
    }
    return deepest;
}

void JsonLineColumn(std::string_view text, size_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

namespace {

std::string Where(std::string_view text, size_t offset) {
    int line = 0, column = 0;
    JsonLineColumn(text, offset, line, column);
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// nlohmann's messages start "[json.exception.parse_error.101] parse error at line 1, column 2: ";
// keep only what follows, we say where ourselves.
std::string Reason(const nlohmann::json::exception& e) {
    std::string what = e.what();
    if (size_t close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    if (size_t p = what.find("column"); p != std::string::npos)
        if (size_t colon = what.find(": ", p); colon != std::string::npos) what = what.substr(colon + 2);
    return what;
}

} // namespace

bool ReadJson(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth) {
    size_t deepAt = 0;
    if (JsonNestingDepth(text, maxDepth, &deepAt) > maxDepth) {
        error = Where(text, deepAt) + "nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }
    try {
        // Assigned only once parsing has succeeded, so a syntax error leaves out as it was.
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's byte is 1-based and 0 when unknown, while Where takes a 0-based offset.
        // This handler must precede the next one, which catches the base class.
        error = Where(text, e.byte > 0 ? e.byte - 1 : 0) + Reason(e);
    } catch (const nlohmann::json::exception& e) {
        // Out-of-range numbers (1e400) carry no position; the message quotes the number, so find it.
        std::string what = Reason(e);
        size_t open = what.find('\''), close = what.rfind('\'');
        size_t at = std::string_view::npos;
        // Needs two quotes with something between them; otherwise, or when the text is not found,
        // the message goes out without a position.
        if (open != std::string::npos && close > open + 1)
            at = text.find(std::string_view(what).substr(open + 1, close - open - 1));
        error = (at != std::string_view::npos ? Where(text, at) : std::string()) + what;
    }
    return false;
}

} // namespace engine
