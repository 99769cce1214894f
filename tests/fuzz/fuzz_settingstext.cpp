// The settings dialog's parsers of typed text: the server address, the recipient list (as stored and as
// lines), the sender check, the subject line, the file-name prefix's filter and the profile names' filter.
// Input: two texts separated by a NUL (the second is the edit's text after a change, the first before it).

#include "FuzzSupport.h"

#include "clinic/mail/MailAddress.h"
#include "core/settings/ConfigFile.h"
#include "core/text/CharSet.h"
#include "ui/profiles/ProfileNameEdit.h"
#include "ui/settings/PrefixInput.h"
#include "ui/settings/Recipients.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;

namespace {

bool IsPrefixChar(QChar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void CheckServer(std::string_view text) {
    ServerAddress server;
    if (!ParseServerAddress(text, server)) return;
    if (server.Host.empty() || server.Port == 0) Fail("a server address without host or port");
    for (const char c : server.Host)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '[' || c == ']')
            Fail("a host with a blank, a control character or a bracket");
    // The address written out again reads as the same host and port.
    const bool v6 = server.Host.find(':') != std::string::npos;
    const std::string again =
        (v6 ? "[" + server.Host + "]" : server.Host) + ":" + std::to_string(server.Port);
    ServerAddress back;
    if (!ParseServerAddress(again, back) || back.Host != server.Host || back.Port != server.Port)
        Fail("a server address does not read back");
}

void CheckRecipients(std::string_view stored) {
    const std::vector<std::string> lines = SplitRecipients(stored);
    const std::vector<std::string> recipients = GetRecipients(lines);
    if (recipients.size() > lines.size()) Fail("more recipients than lines");
    for (const std::string& r : recipients)
        if (r.empty() || TrimBlanksAndControls(r) != r) Fail("a recipient that is empty or not trimmed");
    const std::string joined = JoinRecipients(lines);
    if (GetRecipients(SplitRecipients(joined)) != recipients) Fail("recipients change when stored again");
    for (const std::string& r : recipients)
        if (IsAcceptableAddress(r))
            for (const char c : r)
                if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '<' || c == '>')
                    Fail("an accepted address holds what would break a command");
}

void CheckSubject(std::string_view text) {
    std::string expected;
    for (const char c : text)
        if (c != '\r' && c != '\n' && c != '\0') expected += c;
    if (SubjectLine(text) != expected) Fail("the subject line is not the text without line breaks");
}

void CheckPrefix(const QString& before, const QString& after) {
    const bool valid = !after.isEmpty() && after.size() <= kMaxPrefixLength &&
                       std::all_of(after.begin(), after.end(), IsPrefixChar);
    if (IsValidPrefix(after) != valid) Fail("IsValidPrefix differs from its rule");
    const PrefixEdit edit = FilterPrefixEdit(before, after);
    if (edit.Cursor < 0 || edit.Cursor > edit.Text.size()) Fail("the prefix cursor is outside the text");
    // What the filter keeps of the change fits within four characters unless the old text was longer.
    if (edit.Text.size() > std::max<qsizetype>(kMaxPrefixLength, before.size()))
        Fail("the prefix grew past its length");
    // From a valid text, every change leaves a valid text or an empty one.
    if (IsValidPrefix(before) && !edit.Text.isEmpty() && !IsValidPrefix(edit.Text))
        Fail("a change of a valid prefix left an invalid one");
    if (edit.Text == after && edit.Refused) Fail("a refused change kept every character");
}

void CheckProfileName(const QString& text, int cursor) {
    int at = cursor;
    const QString clean = WithoutProfileNameBreakers(text, at);
    if (at < 0 || at > clean.size()) Fail("the profile name's cursor is outside the text");
    for (const QChar c : clean)
        if (c == '[' || c == ']' || c == '=' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            Fail("a profile name kept a character that breaks its section");
    if (clean.startsWith(';')) Fail("a profile name starts as a comment");
    int again = 0;
    if (WithoutProfileNameBreakers(clean, again) != clean) Fail("the profile name filter is not stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::Reader in(data, size);
    const std::string first = in.Until('\0');
    const std::string second = in.Rest();
    const std::string_view all(reinterpret_cast<const char*>(data), size);

    CheckServer(first);
    CheckServer(all);
    CheckRecipients(all);
    CheckSubject(all);
    IsValidProfileName(first);

    const QString before = QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size()));
    const QString after = QString::fromUtf8(second.data(), static_cast<qsizetype>(second.size()));
    CheckPrefix(before, after);
    CheckPrefix(after, before);
    CheckProfileName(after, static_cast<int>(size % static_cast<std::size_t>(after.size() + 1)));
    return 0;
}
