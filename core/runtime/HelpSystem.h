#pragma once
// Help: remembers the current topic (a path inside the help file, such as "Topics\Open_file.htm") and
// opens it through an opener that the platform provides.

#include <functional>
#include <string>
#include <string_view>

namespace quelvin {

class THelpSystem {
public:
    // Called with the help file's full name and the topic; must not raise.
    using Opener = std::function<void(const std::string& helpFile, const std::string& topic)>;

    THelpSystem(std::string helpFile, Opener opener)
        : helpFile_(std::move(helpFile)), opener_(std::move(opener)) {}

    void SetTopic(std::string_view topic);  // trimmed of blanks at both ends
    void ShowHelp();                        // nothing while the topic is empty
    void ShowTopic(std::string_view topic) {
        SetTopic(topic);
        ShowHelp();
    }

    const std::string& Topic() const { return topic_; }
    const std::string& HelpFile() const { return helpFile_; }
    void SetOpener(Opener opener) { opener_ = std::move(opener); }

private:
    std::string helpFile_;
    Opener opener_;
    std::string topic_;
};

// The help file's name beside the program: "<folder>/Quelvin Pro 3.chm".
std::string HelpFileIn(const std::string& programFolder);

// The program's help, made at start-up; none before.
extern THelpSystem* HelpSystem;

}  // namespace quelvin
