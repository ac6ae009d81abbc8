// The stand-in's script engine: statements of the form `Name(args);`, `document.title = expr;`
// with integer, string and boolean literals, calling natives bound with jsBindFunction.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "wke.h"

enum class ScriptType { Undefined, Int, Bool, String };

struct ScriptValue {
    ScriptType type = ScriptType::Undefined;
    int number = 0;  // Int and Bool
    std::wstring text;  // String
};

// What a native sees through JsExecState: its arguments and the texts made for it, which
// live until the native returns.
struct JsExecStateData {
    std::vector<ScriptValue> args;
    std::deque<std::wstring> texts;  // deque: pointers stay valid as it grows
};

namespace Script {

// Natives are global to every view of the process.
void BindNative(const std::string& name, jsNativeFunction fn, unsigned int argCount);
void ClearNatives();

JsValue MakeValue(JsExecState es, const ScriptValue& value);
ScriptValue ReadValue(JsExecState es, JsValue value);
std::wstring ToText(const ScriptValue& value);

// Runs a list of statements. titleSetter gets every value assigned to document.title;
// log gets one line per problem (unknown name, bad syntax). Answers the last value, and
// false in ok when a statement could not be run.
ScriptValue Run(const std::wstring& source, const std::function<void(const std::wstring&)>& titleSetter,
                const std::function<void(const std::wstring&)>& log, bool* ok = nullptr);

}  // namespace Script
