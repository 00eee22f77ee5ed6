/*
 * Reads a resource script line by line into menu and dialog templates, and finds them by name.
 * Each line becomes tokens in toks_; its first word picks a handler according to the open block,
 * and the handler takes its arguments through the read_ methods, which advance pos_, and requires
 * the end of the line. Lines starting with # are handled apart and fill names_, which read_number
 * consults, so a name must be defined above its first use. The first failure ends the parse with
 * one message, and the caller's script is replaced only on success.
 */
#include "platform/res/rcparse.h"

#include <charconv>
#include <optional>
#include <utility>

#include "platform/classic_user.h"
#include "platform/res/textscan.h"

namespace {

// Menu popups deeper than this are refused: no menu needs them, and a bound keeps the
// recursive destruction of the tree shallow whatever the input.
constexpr std::size_t kMaxMenuDepth = 8;

// What a style name may be applied to. Control covers every control kind.
enum class Scope { Dialog, Control, Button, Edit, ListBox, Static, ScrollBar };

// One row of the style table. A name may have several rows if their scopes differ.
struct StyleName {
    std::string_view name;
    DWORD value;
    Scope scope;
    bool type; // one of several mutually exclusive values of the kind's type field
};

// WS_BORDER has two rows, one for dialogs and one for controls, so a lookup must go on past a row
// whose scope does not fit. A value of an enumerated field needs the type flag: in the Windows API
// SS_CENTER is 1 and SS_RIGHT is 2, and ORed together they give 3, which is another type
// altogether.
constexpr StyleName kStyles[] = {
    {"WS_POPUP", WS_POPUP, Scope::Dialog, false},
    {"WS_CAPTION", WS_CAPTION, Scope::Dialog, false},
    {"WS_SYSMENU", WS_SYSMENU, Scope::Dialog, false},
    {"WS_DLGFRAME", WS_DLGFRAME, Scope::Dialog, false},
    {"WS_BORDER", WS_BORDER, Scope::Dialog, false},
    {"WS_VISIBLE", WS_VISIBLE, Scope::Dialog, false},
    {"DS_MODALFRAME", DS_MODALFRAME, Scope::Dialog, false},
    {"WS_GROUP", WS_GROUP, Scope::Control, false},
    {"WS_TABSTOP", WS_TABSTOP, Scope::Control, false},
    {"WS_BORDER", WS_BORDER, Scope::Control, false},
    {"WS_VSCROLL", WS_VSCROLL, Scope::Control, false},
    {"WS_HSCROLL", WS_HSCROLL, Scope::Control, false},
    {"WS_DISABLED", WS_DISABLED, Scope::Control, false},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON, Scope::Button, true},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON, Scope::Button, true},
    {"BS_CHECKBOX", BS_CHECKBOX, Scope::Button, true},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX, Scope::Button, true},
    {"BS_RADIOBUTTON", BS_RADIOBUTTON, Scope::Button, true},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON, Scope::Button, true},
    {"BS_GROUPBOX", BS_GROUPBOX, Scope::Button, true},
    {"ES_LEFT", ES_LEFT, Scope::Edit, true},
    {"ES_CENTER", ES_CENTER, Scope::Edit, true},
    {"ES_RIGHT", ES_RIGHT, Scope::Edit, true},
    {"ES_AUTOHSCROLL", ES_AUTOHSCROLL, Scope::Edit, false},
    {"LBS_NOTIFY", LBS_NOTIFY, Scope::ListBox, false},
    {"LBS_SORT", LBS_SORT, Scope::ListBox, false},
    {"SS_LEFT", SS_LEFT, Scope::Static, true},
    {"SS_CENTER", SS_CENTER, Scope::Static, true},
    {"SS_RIGHT", SS_RIGHT, Scope::Static, true},
    {"SS_BLACKRECT", SS_BLACKRECT, Scope::Static, true},
    {"SS_GRAYRECT", SS_GRAYRECT, Scope::Static, true},
    {"SS_WHITERECT", SS_WHITERECT, Scope::Static, true},
    {"SS_BLACKFRAME", SS_BLACKFRAME, Scope::Static, true},
    {"SS_GRAYFRAME", SS_GRAYFRAME, Scope::Static, true},
    {"SS_WHITEFRAME", SS_WHITEFRAME, Scope::Static, true},
    {"SS_SIMPLE", SS_SIMPLE, Scope::Static, true},
    {"SS_NOPREFIX", SS_NOPREFIX, Scope::Static, false},
    {"SBS_HORZ", SBS_HORZ, Scope::ScrollBar, true},
    {"SBS_VERT", SBS_VERT, Scope::ScrollBar, true},
};

// Ties a keyword to the kind stored in the template and to the scope its styles are checked
// against.
struct ControlKeyword {
    std::string_view keyword;
    ControlKind kind;
    Scope scope;
};

constexpr ControlKeyword kControls[] = {
    {"BUTTON", ControlKind::Button, Scope::Button},
    {"EDIT", ControlKind::Edit, Scope::Edit},
    {"LISTBOX", ControlKind::ListBox, Scope::ListBox},
    {"STATIC", ControlKind::Static, Scope::Static},
    {"SCROLLBAR", ControlKind::ScrollBar, Scope::ScrollBar},
};

// The match is exact, so keywords are case-sensitive. The result points into the static table, or
// is null for a word that names no control.
const ControlKeyword *control_keyword(std::string_view word) {
    for (const auto &c : kControls)
        if (c.keyword == word) return &c;
    return nullptr;
}

// A Control style fits every target but a dialog. WS_TABSTOP therefore passes for a BUTTON and an
// EDIT and fails in a STYLE line, while ES_RIGHT passes only for an EDIT.
bool applies(Scope style_scope, Scope target) {
    return style_scope == target || (style_scope == Scope::Control && target != Scope::Dialog);
}

// Names the target of a style list for an error message. Callers pass Dialog or the scope of a
// control keyword, so Control itself has no keyword to return.
std::string_view scope_name(Scope s) {
    switch (s) {
    case Scope::Dialog: return "DIALOG";
    case Scope::Button: return "BUTTON";
    case Scope::Edit: return "EDIT";
    case Scope::ListBox: return "LISTBOX";
    case Scope::Static: return "STATIC";
    case Scope::ScrollBar: return "SCROLLBAR";
    case Scope::Control: break;
    }
    return "a control";
}

// Quotes a piece of input for a message, short enough to read and cut on a character.
std::string quoted(std::string_view s) {
    constexpr std::size_t kMax = 40;
    std::string q(1, '\'');
    if (s.size() <= kMax) return q.append(s).append(1, '\'');
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until it falls
    // before a lead byte. If a three-byte character fills bytes 39 to 41, s[40] is a continuation
    // byte and the cut lands at 39.
    std::size_t n = kMax;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return q.append(s.substr(0, n)).append("...'");
}

enum class TokKind { Word, Number, String, Bar };

// The text is kept for numbers and bars too, because error messages quote the token as it was
// written.
struct Token {
    TokKind kind = TokKind::Word;
    std::string text; // the word, the number as written, or the decoded string
    long value = 0;   // numbers only
};

// Well-formed UTF-8. AnsiNext takes a well-formed sequence whole and anything else byte by
// byte, so a step shorter than its lead byte announces marks a malformed sequence.
bool valid_utf8(const std::string &s) {
    // Stopping at the first NUL covers the whole string, since lex_string lets no NUL in, neither
    // raw nor as an escape.
    for (const char *p = s.c_str(); *p;) {
        auto lead = static_cast<unsigned char>(*p);
        const char *next = AnsiNext(p);
        // A stray continuation byte such as 0x80 counts as announcing 2 here, while AnsiNext steps
        // over 1, so it is refused.
        std::ptrdiff_t announced = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (next - p != announced) return false;
        p = next;
    }
    return true;
}

// A preprocessor line: its first character other than a blank is '#'.
bool is_directive(std::string_view line) {
    // substr gives an empty view for a blank line, where reading the first character would be out
    // of bounds.
    return skip_blanks(line).substr(0, 1) == "#";
}

bool is_word_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// The dot lets a word look like a file name, but it cannot be the first character.
bool is_word_char(char c) {
    return is_word_start(c) || (c >= '0' && c <= '9') || c == '.';
}

// Reads a quoted text that starts at line[*i], the opening quote, and decodes its escapes.
bool lex_string(std::string_view line, std::size_t *i, std::string *text, std::string *error) {
    // On success *i ends up just after the closing quote. On failure it stays on the opening one,
    // and *text may hold the part decoded so far.
    std::size_t k = *i + 1;
    for (;;) {
        if (k >= line.size()) {
            *error = "unterminated string";
            return false;
        }
        auto u = static_cast<unsigned char>(line[k]);
        if (u == '"') break;
        // A raw tab is refused as well and has to be written as \t. Bytes from 0x80 up pass here
        // and are judged as UTF-8 once the string is complete.
        if (u < 0x20 || u == 0x7F) {
            *error = "control character in a string: write it as an escape";
            return false;
        }
        if (u != '\\') {
            *text += line[k++];
            continue;
        }
        // A backslash at the very end of the line leaves e at 0, which the default case reports as
        // an unterminated string.
        char e = k + 1 < line.size() ? line[k + 1] : '\0';
        k += 2;
        switch (e) {
        case 'n': *text += '\n'; break;
        case 't': *text += '\t'; break;
        case '"': *text += '"'; break;
        case '\\': *text += '\\'; break;
        case 'x': {
            // Exactly two digits are taken: \x41 gives 4 * 16 + 1 = 65, and in \x410 the last 0 is
            // an ordinary character. A digit missing at the end of the line counts as -1 and is
            // refused below.
            int hi = k < line.size() ? hex_digit(line[k]) : -1;
            int lo = k + 1 < line.size() ? hex_digit(line[k + 1]) : -1;
            int v = hi * 16 + lo;
            if (hi < 0 || lo < 0 || v == 0 || v > 0x7F) {
                *error = "bad escape: \\x needs two hex digits from 01 to 7F";
                return false;
            }
            *text += static_cast<char>(v);
            k += 2;
            break;
        }
        default:
            *error = e ? "unknown escape \\" + std::string(1, e) : "unterminated string";
            return false;
        }
    }
    // Checked on the decoded text. Escapes stop at 7F, so they can add only ASCII characters and
    // never pieces of a longer sequence.
    if (!valid_utf8(*text)) {
        *error = "string is not valid UTF-8";
        return false;
    }
    *i = k + 1;
    return true;
}

// Classifies a run of characters outside quotes: a number or a word.
bool lex_bare(std::string_view bare, Token *tok, std::string *error) {
    // The run must not be empty, because its first character decides the branch; tokenize sees to
    // that.
    if (bare[0] == '-' || (bare[0] >= '0' && bare[0] <= '9')) {
        long v = 0;
        auto [end, ec] = std::from_chars(bare.data(), bare.data() + bare.size(), v);
        if (ec == std::errc::result_out_of_range) {
            *error = "number out of range " + quoted(bare);
            return false;
        }
        // The whole run has to be one decimal number: "12ab" stops after 12, "0x10" stops after 0,
        // and a lone "-" has no digits, so all three are refused.
        if (ec != std::errc() || end != bare.data() + bare.size()) {
            *error = "bad number " + quoted(bare);
            return false;
        }
        *tok = {TokKind::Number, std::string(bare), v};
        return true;
    }
    bool word = is_word_start(bare[0]);
    for (char c : bare)
        word = word && is_word_char(c);
    if (!word) {
        *error = "unexpected " + quoted(bare);
        return false;
    }
    *tok = {TokKind::Word, std::string(bare)};
    return true;
}

// Splits one line (without its end) into tokens; a comment ends it.
bool tokenize(std::string_view line, std::vector<Token> *out, std::string *error) {
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (is_blank(c)) {
            ++i;
        } else if (line.substr(i, 2) == "//") {
            break;
        } else if (c == '|') {
            out->push_back({TokKind::Bar, "|"});
            ++i;
        } else if (c == '"') {
            Token tok{TokKind::String, {}};
            if (!lex_string(line, &i, &tok.text, error)) return false;
            out->push_back(std::move(tok));
        } else {
            // The branches above have ruled out every character that ends the loop at once, so it
            // advances at least one step. This keeps the run non-empty and the outer loop moving.
            // No blank is needed before a comment: "12//x" gives the number 12.
            std::size_t start = i;
            while (i < line.size() && !is_blank(line[i]) && line[i] != '"' && line[i] != '|' &&
                   line.substr(i, 2) != "//")
                ++i;
            Token tok;
            if (!lex_bare(line.substr(start, i - start), &tok, error)) return false;
            out->push_back(std::move(tok));
        }
    }
    return true;
}

// State of one parse. It is meant for a single run, after which either script or error holds the
// result.
class Parser {
  public:
    bool run(std::string_view text);
    ResourceScript script;
    std::string error;

  private:
    // One open popup of the menu being read; the bottom entry is the menu itself.
    struct OpenPopup {
        MenuItem item;
        std::size_t line;
    };
    enum class Block { None, Menu, Dialog };

    bool directive(std::string_view line, bool included);
    bool define();
    bool include();
    bool statement(const std::string &keyword);
    bool top_statement(const std::string &keyword);
    bool menu_statement(const std::string &keyword);
    bool dialog_statement(const std::string &keyword);
    bool control(const ControlKeyword &ck);
    bool finish_block_at_eof();

    // Argument readers over the current line's tokens after the keyword.
    bool read_number(std::string_view what, long lo, long hi, int *out);
    bool read_string(std::string_view what, std::string *out);
    bool read_name(std::string *out);
    bool read_styles(Scope scope, DWORD *out);
    bool at_end();
    bool more() const { return pos_ < toks_.size(); }
    bool fail(std::string message) {
        error = "line " + std::to_string(line_) + ": " + in_ + message;
        return false;
    }

    // Tokens of the current line and the next one to read. The readers move text out of tokens, so
    // a token must not be used again once pos_ has passed it.
    std::vector<Token> toks_;
    std::size_t pos_ = 0;
    // Counts lines of the script itself, not of included files. It is set back to an opening line
    // when a block turns out to be empty or unclosed.
    std::size_t line_ = 0;
    std::string in_; // "in FILE line N: " while an included file is read

    // Names a number may be written as: the classic dialog results and the #defines so far.
    std::map<std::string, long, std::less<>> names_{{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}};

    Block block_ = Block::None;
    // Line of the MENU or DIALOG that opened the current block, for messages about a missing END.
    std::size_t block_line_ = 0;
    std::vector<OpenPopup> menu_;
    DialogTemplate dialog_;
    std::map<int, std::size_t> ids_; // control id -> line, within the open dialog
    bool have_caption_ = false, have_style_ = false, have_font_ = false;
};

bool Parser::run(std::string_view text) {
    // Drops a UTF-8 byte order mark, which would otherwise be read as part of the first keyword.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        ++line_;
        std::string_view line = take_line(&text);

        toks_.clear();
        pos_ = 0;
        // Directives come before the tokenizer, which would refuse the #. The open block is not
        // consulted, so they may also stand inside a MENU or DIALOG.
        if (is_directive(line)) {
            if (!directive(line, false)) return false;
            continue;
        }
        std::string lex_error;
        if (!tokenize(line, &toks_, &lex_error)) return fail(lex_error);
        if (toks_.empty()) continue;
        if (toks_[0].kind != TokKind::Word) return fail("a line must start with a keyword");
        // The keyword is passed on by reference into toks_[0]. The readers start at token 1 and so
        // never move its text away.
        pos_ = 1;
        if (!statement(toks_[0].text)) return false;
    }
    return finish_block_at_eof();
}

// A line of a C header shared with the program: #define NAME number, #pragma once, and in
// the script itself #include "file" of a file embedded as an RC resource.
bool Parser::directive(std::string_view line, bool included) {
    // Blanks are allowed on both sides of the #, as in C.
    line = skip_blanks(skip_blanks(line).substr(1));
    std::size_t end = 0;
    while (end < line.size() && line[end] >= 'a' && line[end] <= 'z')
        ++end;
    const std::string_view word = line.substr(0, end);
    toks_.clear();
    pos_ = 0;
    std::string lex_error;
    // Only the rest after the directive word is tokenized, so #include"ids.h" works without a
    // blank and a // comment may follow the arguments.
    if (!tokenize(line.substr(end), &toks_, &lex_error)) return fail(lex_error);
    if (word == "define") return define();
    if (word == "pragma") {
        if (!more() || toks_[pos_].kind != TokKind::Word || toks_[pos_].text != "once")
            return fail("#pragma other than #pragma once");
        ++pos_;
        return at_end();
    }
    if (word == "include") {
        if (included) return fail("#include inside an included file");
        return include();
    }
    return fail("unknown directive #" + std::string(word));
}

bool Parser::define() {
    if (!more() || toks_[pos_].kind != TokKind::Word) return fail("#define needs a name");
    const std::string name = toks_[pos_++].text;
    if (!more() || toks_[pos_].kind != TokKind::Number)
        return fail("#define " + name + " needs a number");
    const long value = toks_[pos_++].value;
    if (!at_end()) return false;
    // emplace keeps an existing entry. A repeated #define with the same value is accepted, which
    // lets a header be included twice; a different value is an error. Values are not limited here:
    // 70000 can be defined and fails only when used where the range ends at 32767.
    auto [it, fresh] = names_.emplace(name, value);
    if (!fresh && it->second != value)
        return fail(name + " is already defined as " + std::to_string(it->second));
    return true;
}

bool Parser::include() {
    std::string file;
    // The name is taken out and the line checked before the loop below, since each directive in
    // the included file refills toks_ and resets pos_.
    if (!read_string("file name", &file) || !at_end()) return false;
    std::size_t size = 0;
    const BYTE *data = FindResourceData("RC", file.c_str(), &size);
    if (!data) return fail("cannot include " + quoted(file) + ": no RC resource of that name");
    std::string_view text(reinterpret_cast<const char *>(data), size);
    for (std::size_t n = 1; !text.empty(); ++n) {
        const std::string_view line = take_line(&text);
        // Set before the line is handled, so that a failure inside directive() already names the
        // included file and its line.
        in_ = "in " + file + " line " + std::to_string(n) + ": ";
        if (is_directive(line)) {
            if (!directive(line, true)) return false;
            continue;
        }
        if (!is_blank_or_comment(line))
            return fail("an included file holds only #define, #pragma once and // comments");
    }
    // Without this, errors in later lines of the script would still name the included file.
    in_.clear();
    return true;
}

bool Parser::statement(const std::string &keyword) {
    switch (block_) {
    case Block::None: return top_statement(keyword);
    case Block::Menu: return menu_statement(keyword);
    case Block::Dialog: return dialog_statement(keyword);
    }
    return false;
}

bool Parser::top_statement(const std::string &keyword) {
    std::string n;
    if (keyword == "MENU") {
        if (!read_name(&n) || !at_end()) return false;
        // Menus and dialogs are kept in separate maps, so a MENU and a DIALOG may share a name.
        if (script.menus.count(n)) return fail("MENU " + n + " is defined twice");
        block_ = Block::Menu;
        block_line_ = line_;
        // The menu is treated as a popup whose text is the menu's name. Items can then be added
        // the same way at every level, and END on the bottom entry turns it into a MenuTemplate.
        MenuItem top;
        top.text = std::move(n);
        menu_.clear();
        menu_.push_back({std::move(top), line_});
        return true;
    }
    if (keyword == "DIALOG") {
        // Filled locally and moved to dialog_ only when the whole line is good and the name is
        // new.
        DialogTemplate d;
        if (!read_name(&d.name) || !read_number("x", -32768, 32767, &d.x) ||
            !read_number("y", -32768, 32767, &d.y) || !read_number("width", 0, 32767, &d.cx) ||
            !read_number("height", 0, 32767, &d.cy) || !at_end())
            return false;
        if (script.dialogs.count(d.name)) return fail("DIALOG " + d.name + " is defined twice");
        block_ = Block::Dialog;
        block_line_ = line_;
        dialog_ = std::move(d);
        // Ids have to be unique only within one dialog, so each one starts with an empty map and
        // no CAPTION, STYLE or FONT seen.
        ids_.clear();
        have_caption_ = have_style_ = have_font_ = false;
        return true;
    }
    // From here on the keyword is known to be wrong at this level; these cases only tell a
    // misplaced keyword from an unknown one.
    if (keyword == "END") return fail("END without MENU or DIALOG");
    if (keyword == "POPUP" || keyword == "ITEM" || keyword == "SEPARATOR")
        return fail(keyword + " outside a MENU");
    if (keyword == "CAPTION" || keyword == "STYLE" || keyword == "FONT" || control_keyword(keyword))
        return fail(keyword + " outside a DIALOG");
    return fail("unknown keyword " + quoted(keyword));
}

bool Parser::menu_statement(const std::string &keyword) {
    // A reference into menu_. It must not be used after an entry is pushed or popped.
    MenuItem &parent = menu_.back().item;
    if (keyword == "ITEM") {
        MenuItem item;
        if (!read_number("menu id", 0, 32767, &item.id) || !read_string("item text", &item.text) ||
            !at_end())
            return false;
        parent.popup.push_back(std::move(item));
        return true;
    }
    if (keyword == "SEPARATOR") {
        if (!at_end()) return false;
        MenuItem sep;
        sep.separator = true;
        parent.popup.push_back(std::move(sep));
        return true;
    }
    if (keyword == "POPUP") {
        MenuItem item;
        if (!read_string("popup text", &item.text) || !at_end()) return false;
        // The bottom entry is the menu itself, so a size of 9 means 8 popups are open: the eighth
        // is accepted and the ninth refused.
        if (menu_.size() > kMaxMenuDepth)
            return fail("popups nested deeper than " + std::to_string(kMaxMenuDepth));
        menu_.push_back({std::move(item), line_});
        return true;
    }
    if (keyword == "END") {
        if (!at_end()) return false;
        if (menu_.size() == 1) {
            MenuTemplate m{std::move(menu_[0].item.text), std::move(menu_[0].item.popup)};
            // The key is a copy, because m gives up its name when it is moved into the map.
            std::string key = m.name;
            script.menus.emplace(std::move(key), std::move(m));
            menu_.clear();
            block_ = Block::None;
            return true;
        }
        // Popups join their parent only when they close, so the stack always holds the path from
        // the menu to the innermost open popup.
        OpenPopup done = std::move(menu_.back());
        menu_.pop_back();
        if (done.item.popup.empty()) {
            // Points the message at the POPUP line rather than at the END just read.
            line_ = done.line;
            return fail("POPUP " + quoted(done.item.text) + " has no items");
        }
        menu_.back().item.popup.push_back(std::move(done.item));
        return true;
    }
    // Menus cannot nest, so a new block here means an END was left out earlier. An END meant for
    // the menu may have closed a popup instead, hence the line where the menu began.
    if (keyword == "MENU" || keyword == "DIALOG")
        return fail(keyword + " inside MENU " + menu_[0].item.text + " (line " +
                    std::to_string(block_line_) + "): an END is missing");
    return fail("unknown keyword " + quoted(keyword) + " in a MENU");
}

bool Parser::dialog_statement(const std::string &keyword) {
    if (keyword == "CAPTION") {
        // A flag rather than a test for empty text, since CAPTION "" is a valid caption and must
        // still block a second one. CAPTION, STYLE and FONT may come in any order, also after
        // controls.
        if (have_caption_) return fail("second CAPTION in DIALOG " + dialog_.name);
        have_caption_ = true;
        return read_string("caption", &dialog_.caption) && at_end();
    }
    if (keyword == "STYLE") {
        if (have_style_) return fail("second STYLE in DIALOG " + dialog_.name);
        have_style_ = true;
        if (!more()) return fail("STYLE needs at least one style");
        return read_styles(Scope::Dialog, &dialog_.style) && at_end();
    }
    if (keyword == "FONT") {
        if (have_font_) return fail("second FONT in DIALOG " + dialog_.name);
        have_font_ = true;
        if (!read_string("font face", &dialog_.font) ||
            !read_number("point size", 1, 32767, &dialog_.font_size) || !at_end())
            return false;
        // read_string accepts an empty string, so the face is checked separately.
        if (dialog_.font.empty()) return fail("FONT needs a face name");
        return true;
    }
    if (keyword == "END") {
        if (!at_end()) return false;
        // Copied before the move, which takes the name along with the rest of the dialog.
        std::string key = dialog_.name;
        script.dialogs.emplace(std::move(key), std::move(dialog_));
        dialog_ = {};
        block_ = Block::None;
        return true;
    }
    if (const ControlKeyword *ck = control_keyword(keyword)) return control(*ck);
    if (keyword == "MENU" || keyword == "DIALOG")
        return fail(keyword + " inside DIALOG " + dialog_.name + " (line " +
                    std::to_string(block_line_) + "): an END is missing");
    return fail("unknown keyword " + quoted(keyword) + " in a DIALOG");
}

// Reads an id, x, y, width and height, then an optional text and optional styles, as in BUTTON
// IDOK 10 20 40 14 "OK" BS_DEFPUSHBUTTON | WS_TABSTOP.
bool Parser::control(const ControlKeyword &ck) {
    ControlTemplate c;
    c.kind = ck.kind;
    if (!read_number("control id", -1, 32767, &c.id) || !read_number("x", -32768, 32767, &c.x) ||
        !read_number("y", -32768, 32767, &c.y) || !read_number("width", 0, 32767, &c.cx) ||
        !read_number("height", 0, 32767, &c.cy))
        return false;
    // The token kind decides whether a text is given. Without one, a word here starts the styles
    // and the text keeps its default.
    if (more() && toks_[pos_].kind == TokKind::String) c.text = std::move(toks_[pos_++].text);
    if (more() && !read_styles(ck.scope, &c.style)) return false;
    if (!at_end()) return false;
    // Only statics nobody addresses may share an id, and they all use -1.
    if (c.id != -1) {
        // emplace leaves the first use in place, so the message can give the line of the earlier
        // control.
        auto [it, fresh] = ids_.emplace(c.id, line_);
        if (!fresh)
            return fail("control id " + std::to_string(c.id) + " is already used at line " +
                        std::to_string(it->second) + " of DIALOG " + dialog_.name);
    }
    dialog_.controls.push_back(std::move(c));
    return true;
}

bool Parser::finish_block_at_eof() {
    if (block_ == Block::None) return true;
    if (block_ == Block::Dialog) {
        line_ = block_line_;
        return fail("DIALOG " + dialog_.name + " has no END");
    }
    // The innermost open entry is reported, at the line where it was opened; the blocks around it
    // are unclosed as well but go unmentioned.
    line_ = menu_.back().line;
    if (menu_.size() == 1) return fail("MENU " + menu_[0].item.text + " has no END");
    return fail("POPUP " + quoted(menu_.back().item.text) + " has no END");
}

// Accepts a number or a name from names_. *out is written and pos_ advanced only when the value
// lies within lo and hi, and the ranges callers pass fit an int, so the cast loses nothing.
bool Parser::read_number(std::string_view what, long lo, long hi, int *out) {
    long v = 0;
    if (more() && toks_[pos_].kind == TokKind::Word) {
        auto it = names_.find(toks_[pos_].text);
        if (it == names_.end())
            return fail("expected " + std::string(what) + ", found " + quoted(toks_[pos_].text) +
                        ", a name not #defined before");
        v = it->second;
    } else if (more() && toks_[pos_].kind == TokKind::Number) {
        v = toks_[pos_].value;
    } else {
        return fail("expected " + std::string(what) +
                    (more() ? ", found " + quoted(toks_[pos_].text) : std::string()));
    }
    if (v < lo || v > hi)
        return fail(std::string(what) + " " + toks_[pos_].text + " is outside " +
                    std::to_string(lo) + " to " + std::to_string(hi));
    *out = static_cast<int>(v);
    ++pos_;
    return true;
}

// Moves the text out of the token. An empty string is accepted, so a caller that needs content
// must check for it.
bool Parser::read_string(std::string_view what, std::string *out) {
    if (!more() || toks_[pos_].kind != TokKind::String)
        return fail("expected " + std::string(what) + " in double quotes" +
                    (more() ? ", found " + quoted(toks_[pos_].text) : std::string()));
    *out = std::move(toks_[pos_++].text);
    return true;
}

// A name may be a bare word or a quoted string, but not a number. It is not looked up in names_:
// MENU IDOK defines a menu called "IDOK".
bool Parser::read_name(std::string *out) {
    if (!more() || (toks_[pos_].kind != TokKind::Word && toks_[pos_].kind != TokKind::String))
        return fail("expected a name");
    if (toks_[pos_].text.empty()) return fail("a name must not be empty");
    *out = std::move(toks_[pos_++].text);
    return true;
}

// Reads style names separated by bars up to the end of the line, so nothing can follow them. The
// result replaces *out instead of adding to it.
bool Parser::read_styles(Scope scope, DWORD *out) {
    DWORD bits = 0;
    std::optional<std::string_view> type; // the type value given so far, if any
    for (;;) {
        if (!more() || toks_[pos_].kind != TokKind::Word)
            return fail(more() ? "expected a style name, found " + quoted(toks_[pos_].text)
                               : "expected a style name after '|'");
        const std::string &word = toks_[pos_].text;
        const StyleName *found = nullptr;
        bool known = false;
        // Goes through the whole table: known and found are kept apart to tell a misspelt style
        // from one that belongs to another kind.
        for (const auto &s : kStyles) {
            if (s.name != word) continue;
            known = true;
            if (applies(s.scope, scope)) found = &s;
        }
        if (!known) return fail("unknown style " + quoted(word));
        if (!found) return fail(word + " does not apply to " + std::string(scope_name(scope)));
        if (found->type) {
            // Decided by the flag and not by the bits, because a type value can be 0, as ES_LEFT
            // is in the Windows API, and would leave no trace in the mask. Naming the same type
            // twice is refused too.
            if (type) return fail(word + " conflicts with " + std::string(*type));
            type = found->name;
        }
        bits |= found->value;
        ++pos_;
        if (!more()) break;
        if (toks_[pos_].kind != TokKind::Bar)
            return fail("expected '|' between styles, found " + quoted(toks_[pos_].text));
        ++pos_;
    }
    *out = bits;
    return true;
}

bool Parser::at_end() {
    if (!more()) return true;
    return fail("unexpected " + quoted(toks_[pos_].text) + " at the end of the line");
}

} // namespace

// Returns the first match in script order, or null. Several controls may have the id -1, and a
// search for it finds only the first of them.
const ControlTemplate *DialogTemplate::find_control(int control_id) const {
    for (const auto &c : controls)
        if (c.id == control_id) return &c;
    return nullptr;
}

// The pointer leads into the map, so it lasts no longer than the entry in this script. An unknown
// name gives null.
const MenuTemplate *ResourceScript::find_menu(std::string_view menu_name) const {
    auto it = menus.find(menu_name);
    return it == menus.end() ? nullptr : &it->second;
}

const DialogTemplate *ResourceScript::find_dialog(std::string_view dialog_name) const {
    auto it = dialogs.find(dialog_name);
    return it == dialogs.end() ? nullptr : &it->second;
}

// The parser builds its own script, so a failure halfway leaves *out as it was. On success the old
// content of *out is replaced, not merged, and *error is not touched.
bool parse_resource_script(std::string_view text, ResourceScript *out, std::string *error) {
    Parser p;
    if (!p.run(text)) {
        *error = std::move(p.error);
        return false;
    }
    *out = std::move(p.script);
    return true;
}
