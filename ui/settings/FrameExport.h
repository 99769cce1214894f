#pragma once
// The export page: delimiter, quoting and content switches of the delimited-text export, and the GDT
// export's summary switch.

#include <QWidget>

#include <cstdint>
#include <memory>

class QButtonGroup;

namespace Ui {
class FrameExport;
}

namespace quelvin {

class TConfigFile;

class TFrameExport : public QWidget {
    Q_OBJECT
public:
    explicit TFrameExport(QWidget* parent = nullptr);
    ~TFrameExport() override;

    // Shows tabExportAscii and loads the thirteen controls. A stored delimiter that matches no button
    // checks none and is kept for saving.
    void LoadSettings(TConfigFile& config);
    // Writes the export options; with no delimiter button checked the loaded code is kept (0 becomes Tab).
    void SaveSettings(TConfigFile& config);
    // Tab, no quotes, every content box checked.
    void SetDefaults();

private:
    // Checks the delimiter button of `code`; none when no button has it.
    void CheckDelimiter(int32_t code);

    std::unique_ptr<Ui::FrameExport> ui_;
    QButtonGroup* delimiters_;
    int32_t loadedDelimiter_ = 9;
};

}  // namespace quelvin
