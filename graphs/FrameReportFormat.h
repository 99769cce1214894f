#pragma once
// TFrameReportFormat: the report-format page of the settings dialog, from FrameReportFormat.ui beside it.
// Every rule lives in the model (graphs/model/ReportFormatEditor.h); the handlers
// pass the controls' changes to it and show what it holds. Changes stay in memory until SaveToConfig.

#include "core/settings/ConfigFile.h"
#include "graphs/model/ReportFormatEditor.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class FrameReportFormat;
}

namespace quelvin {

class TFrameReportFormat : public QWidget {
    Q_OBJECT
public:
    // Localised with the program's language library when one is loaded.
    explicit TFrameReportFormat(TConfigFile& config, QWidget* parent = nullptr);
    ~TFrameReportFormat() override;

    ReportFormatEditor& Model() { return model_; }

    void LoadFromConfig();
    // A name being typed is taken first. Raises what the save raises (the file is then unchanged).
    void SaveToConfig();
    void AddDefaultFormats();

    // The list's selection, as a click makes it; the model's list and selection are shown.
    void FillNameList();
    void ShowFormat(int p);

    // Handlers.
    void lbReportNamesSelChange();
    void lbReportNamesEditDone(const QString& text);
    void btNewReportClick();
    void btDeleteReportClick();
    void cbReportPagesChange(int item);
    void gridReportTitleCellsChanged(int row, int column);
    Qt::Alignment gridReportTitleGetAlignment(int row, int column) const;
    void rgReportGraphTypeChange(int index);
    void rgReportGraphScaleChange(int index);
    void rgReportSummaryFieldsChange(int index);
    void cbSightLinesClick();
    void edSightLineCountChange(int value);

private:
    void ShowSightLines();
    // The text of the in-place editor of the list, when one is open.
    bool OpenNameEditor(QString& text) const;

    std::unique_ptr<Ui::FrameReportFormat> ui_;
    ReportFormatEditor model_;
    bool showing_ = false;  // the controls are being filled: their change handlers stay detached
};

}  // namespace quelvin
