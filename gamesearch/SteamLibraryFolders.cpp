/*
 * Parses Steam's library list in one forward pass and collects the folder paths found in it. A
 * tokenizer cuts the text into quoted strings and braces, and the parser takes them in key and
 * value pairs, tracking only the nesting depth instead of building a tree. Damage of either kind,
 * in a token or in the nesting, ends the parse at once with nothing, so a partly filled list is
 * never returned.
 */
#include "SteamLibraryFolders.h"

#include <algorithm>
#include <cstddef>

namespace varnholt {

namespace {

// Entries deeper than this do not occur in the file; a deeper one is damage,
// and the bound keeps a hostile file from costing more than its length.
constexpr int kMaxDepth = 16;

// `text` is filled for Text alone, with its escapes already resolved; the other kinds leave it
// empty.
struct Token {
    enum class Kind { Text, Open, Close, End, Damaged };

    Kind kind;
    std::string text;
};

// Works on a view, so the text given must outlive it. Each call moves `m_at` forward until the end
// is reached, after which every further call gives End again.
class Tokens {
public:
    explicit Tokens(std::string_view text)
        : m_text(text) {}

    [[nodiscard]] Token Next() {
        SkipBlanksAndComments();
        if (m_at >= m_text.size()) {
            return {Token::Kind::End, {}};
        }
        const char c = m_text[m_at++];
        if (c == '{') {
            return {Token::Kind::Open, {}};
        }
        if (c == '}') {
            return {Token::Kind::Close, {}};
        }
        if (c == '"') {
            return QuotedText();
        }
        // Text without quotes lands here, as does a single slash that starts no comment.
        return {Token::Kind::Damaged, {}};
    }

private:
    void SkipBlanksAndComments() {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++m_at;
            } else if (m_text.substr(m_at, 2) == "//") {
                // A comment on the last line may have no line end; the position then goes to the
                // end of the text, which the next token reports as End.
                const std::size_t lineEnd = m_text.find('\n', m_at);
                m_at = lineEnd == std::string_view::npos ? m_text.size() : lineEnd + 1;
            } else {
                return;
            }
        }
    }

    // After the opening quote, up to and with the closing one.
    [[nodiscard]] Token QuotedText() {
        std::string text;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') {
                return {Token::Kind::Text, std::move(text)};
            }
            if (c == '\n') {
                break; // a quote left open runs into the next line
            }
            if (c != '\\') {
                text.push_back(c);
                continue;
            }
            if (m_at >= m_text.size()) {
                break;
            }
            // A `break` in here leaves only the switch, so reading goes on with the next
            // character. An unknown escape is refused rather than copied as it stands.
            switch (m_text[m_at++]) {
            case '\\':
                text.push_back('\\');
                break;
            case '"':
                text.push_back('"');
                break;
            case 'n':
                text.push_back('\n');
                break;
            case 't':
                text.push_back('\t');
                break;
            default:
                return {Token::Kind::Damaged, {}};
            }
        }
        return {Token::Kind::Damaged, {}};
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// Folds only A to Z and so does not depend on the locale: "Path" and "PATH" match, while a key of
// another length does not.
bool IsPathKey(std::string_view key) {
    return std::ranges::equal(key, std::string_view("path"), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

} // namespace

std::optional<std::vector<std::string>> SteamLibraryFolders(std::string_view text) {
    Tokens tokens(text);
    std::vector<std::string> folders;
    int depth = 0;
    bool sawEntry = false;
    for (;;) {
        Token key = tokens.Next();
        if (key.kind == Token::Kind::End) {
            // The text may end only with every brace closed and after at least one object was
            // opened. An empty text is therefore damaged, while "libraryfolders" { } gives an
            // empty list.
            if (depth != 0 || !sawEntry) {
                return std::nullopt;
            }
            return folders;
        }
        // A closing brace stands where a key would, so it is handled before a value is asked for.
        if (key.kind == Token::Kind::Close) {
            if (depth == 0) {
                return std::nullopt;
            }
            --depth;
            continue;
        }
        if (key.kind != Token::Kind::Text) {
            return std::nullopt;
        }
        // The key's partner must follow directly: a closing brace or the end of the text here
        // means a key without a value.
        const Token value = tokens.Next();
        if (value.kind == Token::Kind::Open) {
            // Counted before the test, so sixteen nested objects pass and the seventeenth is
            // refused.
            if (++depth > kMaxDepth) {
                return std::nullopt;
            }
            sawEntry = true;
        } else if (value.kind == Token::Kind::Text) {
            // Depth 2: "libraryfolders" { "0" { "path" "..." } }
            if (depth == 2 && IsPathKey(key.text)) {
                folders.push_back(value.text);
            }
            if (depth == 0) {
                return std::nullopt; // the file is one object, not loose pairs
            }
        } else {
            return std::nullopt;
        }
    }
}

} // namespace varnholt
