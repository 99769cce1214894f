/*
 * Keeps this run's parameters in a function-local static, made at first use. Switch values and
 * automation words can be looked up in it or in any parameter list.
 */
#include "ui/CommandLine.h"

#include "core/text/CharSet.h"
#include "core/text/SameText.h"

namespace quelvin {

namespace {

std::vector<std::string>& Params() {
    static std::vector<std::string> params;
    return params;
}

}  // namespace

std::string ParamValue(const std::vector<std::string>& params, std::string_view switchText) {
    // The first match wins: with "/R:a" and "/R:b" the value is "a". The match is a plain prefix,
    // so "/R:" also matches "/R:x y".
    for (const std::string& param : params)
        if (std::string_view(param).starts_with(switchText))
            return TrimBlanksAndControls(std::string_view(param).substr(switchText.size()));
    return {};
}

AutomationWords FindAutomationWords(const std::vector<std::string>& params) {
    AutomationWords words;
    for (const std::string& param : params) {
        // Skips empty parameters and those not starting with '-' or '/'.
        if (param.empty() || (param[0] != '-' && param[0] != '/')) continue;
        // The rest is compared whole, so "/automationX" sets nothing.
        const std::string_view word = std::string_view(param).substr(1);
        // Different parameters may set both flags.
        if (SameTextNoCase(word, "AUTOMATION") || SameTextNoCase(word, "EMBEDDING")) words.Automation = true;
        if (SameTextNoCase(word, "REGSERVER") || SameTextNoCase(word, "UNREGSERVER")) words.Register = true;
    }
    return words;
}

void SetProgramParams(std::vector<std::string> params) {
    Params() = std::move(params);
}

const std::vector<std::string>& ProgramParams() {
    return Params();
}

std::string ParamValue(std::string_view switchText) {
    return ParamValue(Params(), switchText);
}

}  // namespace quelvin
