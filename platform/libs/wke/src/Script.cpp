/*
 * Runs a tiny script language whose statements either call a bound native function or assign
 * document.title. Run drives a Parser over the source; CallNative gathers the literal arguments
 * into an exec state on its stack, looks the name up in g_natives and calls the function. The
 * native reads its arguments back through jsArg and the jsTo functions, and its answer is unpacked
 * by ReadValue while that exec state still exists. The table of natives is shared by the whole
 * process and guarded by g_nativesLock, which is not held while a native runs.
 */
#include "Script.h"

#include <cwctype>
#include <map>
#include <mutex>

namespace {

struct NativeBinding {
    // Null stands for "not bound": CallNative tests it after the lookup.
    jsNativeFunction fn = nullptr;
    unsigned int argCount = 0;
};

// Natives are bound and called on the UI thread; the lock only keeps a stray bind from
// another thread from tearing the table.
std::mutex g_nativesLock;
std::map<std::string, NativeBinding> g_natives;

// A JsValue is a tag in the high half and a payload in the low half. Arguments are referred
// to by index into their exec state, so a value never owns memory.
enum ValueTag : uint32_t { kUndefined = 0, kInt = 1, kBool = 2, kArgument = 3 };

// Pack(kInt, 5) is 0x0000000100000005. The payload is unsigned, so -1 goes in as 0xFFFFFFFF
// without spilling sign bits into the tag.
JsValue Pack(uint32_t tag, uint32_t payload) { return static_cast<JsValue>((static_cast<uint64_t>(tag) << 32) | payload); }
uint32_t TagOf(JsValue value) { return static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32); }
uint32_t PayloadOf(JsValue value) { return static_cast<uint32_t>(static_cast<uint64_t>(value)); }

// A small cursor over one statement list.
class Parser {
public:
    // Keeps a reference to the source, not a copy, so the string must outlive the parser.
    explicit Parser(const std::wstring& source) : m_text(source) {}

    // Semicolons count as space between statements, so empty statements pass, and two calls in a
    // row run even without one between them.
    void SkipSpace()
    {
        while (m_pos < m_text.size() && (std::iswspace(m_text[m_pos]) || m_text[m_pos] == L';')) ++m_pos;
    }
    bool AtEnd()
    {
        SkipSpace();
        return m_pos >= m_text.size();
    }
    // Consumes ch only when it is next. Leading spaces are skipped even when the answer is false,
    // but a semicolon is not, so an argument list cannot run on into the next statement.
    bool Take(wchar_t ch)
    {
        while (m_pos < m_text.size() && std::iswspace(m_text[m_pos])) ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == ch) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Dots are part of a name, so document.title arrives as one word. The result is empty when no
    // name character is next.
    std::wstring Name()
    {
        while (m_pos < m_text.size() && std::iswspace(m_text[m_pos])) ++m_pos;
        size_t start = m_pos;
        while (m_pos < m_text.size() && (std::iswalnum(m_text[m_pos]) || m_text[m_pos] == L'_' || m_text[m_pos] == L'.')) ++m_pos;
        return m_text.substr(start, m_pos - start);
    }
    // Sets value only on success. Digits are tested before words because Name would accept them
    // too.
    bool Literal(ScriptValue& value)
    {
        while (m_pos < m_text.size() && std::iswspace(m_text[m_pos])) ++m_pos;
        if (m_pos >= m_text.size()) return false;
        wchar_t ch = m_text[m_pos];
        if (ch == L'"' || ch == L'\'') return QuotedText(ch, value);
        if (ch == L'-' || std::iswdigit(ch)) return Number(value);
        std::wstring word = Name();
        if (word == L"true" || word == L"false") {
            value.type = ScriptType::Bool;
            value.number = word == L"true";
            return true;
        }
        if (word == L"undefined" || word == L"null") {
            value = ScriptValue();
            return true;
        }
        // Gives the word back, so that Expression can read it again as the name of a call.
        m_pos -= word.size();
        return false;
    }
    // Skips to the end of the current statement after an error.
    void SkipStatement()
    {
        // Holds the quote character that opened the current string, or 0 outside one, so a
        // semicolon inside a string does not end the statement.
        wchar_t quote = 0;
        for (; m_pos < m_text.size(); ++m_pos) {
            wchar_t ch = m_text[m_pos];
            if (quote) {
                // Steps over the escaped character, so \" does not close the string.
                if (ch == L'\\') ++m_pos;
                else if (ch == quote) quote = 0;
            } else if (ch == L'"' || ch == L'\'') {
                quote = ch;
            } else if (ch == L';') {
                ++m_pos;
                return;
            }
        }
    }
    size_t Position() const { return m_pos; }
    void SetPosition(size_t pos) { m_pos = pos; }

private:
    // Only \n and \t have a special meaning; a backslash before another character yields that
    // character, so \" gives a plain quote.
    bool QuotedText(wchar_t quote, ScriptValue& value)
    {
        ++m_pos;
        std::wstring text;
        while (m_pos < m_text.size() && m_text[m_pos] != quote) {
            wchar_t ch = m_text[m_pos++];
            if (ch == L'\\' && m_pos < m_text.size()) {
                ch = m_text[m_pos++];
                if (ch == L'n') ch = L'\n';
                else if (ch == L't') ch = L'\t';
            }
            text += ch;
        }
        if (m_pos >= m_text.size()) return false;  // unterminated
        ++m_pos;
        value.type = ScriptType::String;
        value.text = std::move(text);
        return true;
    }
    bool Number(ScriptValue& value)
    {
        size_t start = m_pos;
        if (m_text[m_pos] == L'-') ++m_pos;
        while (m_pos < m_text.size() && std::iswdigit(m_text[m_pos])) ++m_pos;
        // A sign without digits is not a number: for "-" the position is start + 1, and that is
        // refused.
        if (m_pos == start + (m_text[start] == L'-' ? 1 : 0)) return false;
        value.type = ScriptType::Int;
        value.number = static_cast<int>(std::wcstol(m_text.c_str() + start, nullptr, 10));
        return true;
    }

    const std::wstring& m_text;
    size_t m_pos = 0;
};

// Natives are bound under narrow names, so the script's name is narrowed for the lookup;
// characters outside ASCII become '?'.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t ch : text) out += static_cast<char>(ch < 0x80 ? ch : '?');
    return out;
}

// Name(args) at the parser; false with a log line when it cannot be called.
bool CallNative(Parser& parser, const std::wstring& name, ScriptValue& result,
                const std::function<void(const std::wstring&)>& log)
{
    // Lives for this one call. Argument values and the texts handed out by jsToStringW depend on
    // it and end with it.
    JsExecStateData state;
    // An immediate ")" means no arguments; otherwise at least one literal must follow, and another
    // after each comma. Calls are not accepted as arguments.
    if (!parser.Take(L')')) {
        do {
            ScriptValue arg;
            if (!parser.Literal(arg)) {
                log(L"script: bad argument in call of " + name);
                return false;
            }
            state.args.push_back(std::move(arg));
        } while (parser.Take(L','));
        if (!parser.Take(L')')) {
            log(L"script: missing ) in call of " + name);
            return false;
        }
    }
    // The binding is copied under the lock and called after its release, so a native may itself
    // bind or unbind names without deadlocking on the non-recursive mutex.
    NativeBinding binding;
    {
        std::lock_guard<std::mutex> lock(g_nativesLock);
        auto found = g_natives.find(Narrow(name));
        if (found != g_natives.end()) binding = found->second;
    }
    if (!binding.fn) {
        log(L"script: unknown name " + name);
        return false;
    }
    JsValue answer = binding.fn(&state);
    // The answer may be an index into state.args, so it must be turned into a real value before
    // state goes away.
    result = Script::ReadValue(&state, answer);
    return true;
}

// A literal or a call.
bool Expression(Parser& parser, ScriptValue& value, const std::function<void(const std::wstring&)>& log)
{
    if (parser.Literal(value)) return true;
    std::wstring name = parser.Name();
    if (name.empty() || !parser.Take(L'(')) {
        log(L"script: cannot read expression " + name);
        return false;
    }
    return CallNative(parser, name, value, log);
}

}  // namespace

namespace Script {

void BindNative(const std::string& name, jsNativeFunction fn, unsigned int argCount)
{
    std::lock_guard<std::mutex> lock(g_nativesLock);
    // Binding a name again replaces the earlier function; a null function removes the name.
    if (fn) g_natives[name] = NativeBinding{fn, argCount};
    else g_natives.erase(name);
}

void ClearNatives()
{
    std::lock_guard<std::mutex> lock(g_nativesLock);
    g_natives.clear();
}

JsValue MakeValue(JsExecState, const ScriptValue& value)
{
    switch (value.type) {
    case ScriptType::Int: return Pack(kInt, static_cast<uint32_t>(value.number));
    case ScriptType::Bool: return Pack(kBool, value.number ? 1u : 0u);
    // A JsValue has no room for text, so a string has no packed form here and comes out as
    // undefined.
    default: return Pack(kUndefined, 0);
    }
}

ScriptValue ReadValue(JsExecState es, JsValue value)
{
    ScriptValue out;
    switch (TagOf(value)) {
    case kInt:
        out.type = ScriptType::Int;
        // The cast restores the sign: payload 0xFFFFFFFF is -1 again.
        out.number = static_cast<int>(PayloadOf(value));
        break;
    case kBool:
        out.type = ScriptType::Bool;
        out.number = PayloadOf(value) != 0;
        break;
    case kArgument:
        // The index is checked against this exec state; without a state, or beyond its arguments,
        // the result stays a default ScriptValue.
        if (es && PayloadOf(value) < es->args.size()) out = es->args[PayloadOf(value)];
        break;
    default: break;
    }
    return out;
}

std::wstring ToText(const ScriptValue& value)
{
    switch (value.type) {
    case ScriptType::Int: return std::to_wstring(value.number);
    case ScriptType::Bool: return value.number ? L"true" : L"false";
    case ScriptType::String: return value.text;
    default: return L"undefined";
    }
}

// Runs every statement it can and returns the value of the last one. A failed statement clears ok
// but does not stop the rest: in "a(1 2); b()" the first is logged and skipped, and b is still
// called. An empty source counts as success.
ScriptValue Run(const std::wstring& source, const std::function<void(const std::wstring&)>& titleSetter,
                const std::function<void(const std::wstring&)>& log, bool* ok)
{
    Parser parser(source);
    ScriptValue last;
    bool allRan = true;
    while (!parser.AtEnd()) {
        size_t start = parser.Position();
        std::wstring name = parser.Name();
        bool ran = false;
        if (name == L"document.title" && parser.Take(L'=')) {
            ScriptValue value;
            ran = Expression(parser, value, log);
            if (ran) titleSetter(ToText(value));
            last = value;
        } else if (!name.empty() && parser.Take(L'(')) {
            ran = CallNative(parser, name, last, log);
        } else {
            log(L"script: cannot read statement at " + source.substr(start, 40));
        }
        if (!ran) {
            allRan = false;
            // Skipping restarts at the head of the statement because SkipStatement must see each
            // opening quote; starting inside a string would mistake its closing quote for an
            // opening one.
            parser.SetPosition(start);
            parser.SkipStatement();
            // Without progress the loop would meet the same statement for ever.
            if (parser.Position() == start) break;
        }
    }
    if (ok) *ok = allRan;
    return last;
}

}  // namespace Script

// ---- exports of the script bridge -------------------------------------------------------------

WKE_API void WKE_CALL jsBindFunction(const char* name, jsNativeFunction fn, unsigned int argCount)
{
    if (name) Script::BindNative(name, fn, argCount);
}

// Hands out a reference by index, not the argument itself, so the value has meaning only with the
// same exec state. A bad index gives undefined.
WKE_API JsValue WKE_CALL jsArg(JsExecState es, int index)
{
    if (!es || index < 0 || static_cast<size_t>(index) >= es->args.size()) return Pack(kUndefined, 0);
    return Pack(kArgument, static_cast<uint32_t>(index));
}

WKE_API int WKE_CALL jsToInt(JsExecState es, JsValue value)
{
    ScriptValue v = Script::ReadValue(es, value);
    // Text is read up to the first character that is not part of a number: "12px" gives 12 and
    // "abc" gives 0.
    if (v.type == ScriptType::String) return static_cast<int>(std::wcstol(v.text.c_str(), nullptr, 10));
    return v.number;
}

WKE_API const wchar_t* WKE_CALL jsToStringW(JsExecState es, JsValue value)
{
    static const wchar_t kEmpty[] = L"";
    if (!es) return kEmpty;
    // The exec state keeps the text, so the pointer must not be used after the native has
    // returned; copy the text to keep it longer.
    es->texts.push_back(Script::ToText(Script::ReadValue(es, value)));
    return es->texts.back().c_str();
}

WKE_API bool WKE_CALL jsToBoolean(JsExecState es, JsValue value)
{
    ScriptValue v = Script::ReadValue(es, value);
    // As in JavaScript, any text but the empty one is true, even "false" and "0".
    if (v.type == ScriptType::String) return !v.text.empty();
    return v.number != 0;
}

WKE_API JsValue WKE_CALL jsInt(int value) { return Pack(kInt, static_cast<uint32_t>(value)); }

WKE_API JsValue WKE_CALL jsUndefined() { return Pack(kUndefined, 0); }
