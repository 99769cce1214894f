#pragma once
// TdlgSelectPatient: the patient-file browser. A folder tree beside a table of the study files of the chosen
// folder (patient name, ID, number of tests, file name); the folder's scan (FolderScanner) also brings
// encrypted copies and older files into the study-file form. It picks one file to open as the shown study
// (OpenPatientFile), one file for a download without opening it (PickPatientFile), or ticks several files
// (SelectPatientFiles). One instance serves the whole run.

#include "clinic/browser/FolderScanner.h"
#include "ui/models/PatientFilesModel.h"

#include <QDialog>

#include <memory>
#include <string>
#include <thread>
#include <vector>

class QFileSystemModel;
class QTreeView;

namespace Ui {
class dlgSelectPatient;
}

namespace quelvin {

class ModelGrid;
class StudyAccess;

class TdlgSelectPatient : public QDialog {
    Q_OBJECT
public:
    // Grid columns, the model's.
    enum Column {
        colCheck = PatientFilesModel::ColCheck,
        colName = PatientFilesModel::ColName,
        colID = PatientFilesModel::ColID,
        colTests = PatientFilesModel::ColTests,
        colFile = PatientFilesModel::ColFile,
        colPath = PatientFilesModel::ColPath,
        ColumnCount = PatientFilesModel::ColumnCount
    };

    explicit TdlgSelectPatient(QWidget* parent = nullptr);
    TdlgSelectPatient(StudyAccess& access, QWidget* parent);
    ~TdlgSelectPatient() override;

    bool MultiPick = false;
    bool OfferUpgrade = true;
    bool AskTest = true;
    // The test question when a file has two tests or more (1: chosen); unset, no such file opens.
    std::function<int(TQuelvinProFile&, TDateTime)> PickTest;
    bool FirstPick = true;  // until the first successful single pick

    // Single pick: on 1 the chosen file is open in StudyFile() at the chosen test under its lease, and its
    // folder is "Previous Path". 2 when cancelled.
    int OpenPatientFile(bool askTest);
    // Single pick for a download: the file's lock is probed (text 509 when held) and its path answered on
    // OK; the file is neither opened nor leased.
    bool PickPatientFile(std::string& path);
    // Multi pick with `caption`: the paths passed in are ticked when shown; on 1 `files` holds the ticked
    // paths.
    int SelectPatientFiles(std::vector<std::string>& files, const std::string& caption, bool offerUpgrade);
    // Chooses the start folder by "Path Mode", scans it and shows the dialog modally.
    int Execute();

    // The folder shown (with a trailing "/"). SetFolder selects it in the tree without scanning;
    // ChangeFolder is what choosing it in the tree does: a scan when it is another folder.
    const std::string& Folder() const { return folder_; }
    void SetFolder(const std::string& folder);
    void ChangeFolder(const std::string& folder);
    // Scans the folder shown on a worker thread and fills the grid as rows come (ScanFinished at the end); a
    // scan still running is stopped first. The scan's prompts, progress box and splitter run on the window's
    // thread. While a scan runs, Scanner() is the worker's: set its hooks between scans only.
    void ScanFolder();
    bool Scanning() const { return scanning_; }
    // The window was activated: a scan only when the folder's listing changed since the last one.
    void FormActivate();
    // OK in single-pick mode, or a double click on a data row.
    void OpenSelected();

    // The grid row's full path (row 1 and beyond).
    std::string PathOfRow(int row) const;
    FolderScanner& Scanner() { return scanner_; }
    ModelGrid* Grid() const;
    // The grid's rows; in a multi pick also the ticked paths, over every folder shown.
    PatientFilesModel* Files() const { return files_; }
    QTreeView* Tree() const;
    Ui::dlgSelectPatient* Form() const { return ui_.get(); }

public slots:
    void reject() override;          // Escape, Cancel and the close button give 2
    void done(int result) override;  // a scan still running is stopped

signals:
    // The first rows of a scan are in the grid (also when the folder has none: then at its end).
    void FirstRowsShown();
    // The scan ended (stopped or complete) and the grid holds its rows.
    void ScanFinished();

protected:
    bool event(QEvent* event) override;
    // Each showing gives the folder tree a third of the width and the table the rest, and the table the
    // focus.
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void Localize();
    void AddRows(const std::vector<FolderRow>& rows);
    void ScanEnded();
    // Stops the running scan, if any, and waits for its thread.
    void StopScan(bool tell);
    void RestoreHooks();
    void ClearGrid();
    void DirTreeChange();
    void btOkayClick();
    void HeaderClick(int column);
    // Where prompts of a scan are parented: the dialog while shown, else its owner.
    QWidget* PromptParent();

    class Progress;
    struct ScanJob;
    std::shared_ptr<ScanJob> job_;
    std::thread worker_;
    ScanPrompts ownerPrompts_;  // the hooks the owner set, kept while the scan's relays stand in
    ScanProgress* ownerProgress_ = nullptr;
    SplitterHook ownerSplitter_;
    std::unique_ptr<ScanProgress> relayProgress_;
    int shownRows_ = 0;
    std::unique_ptr<Ui::dlgSelectPatient> ui_;
    StudyAccess& access_;
    FolderScanner scanner_;
    std::unique_ptr<Progress> progress_;
    QFileSystemModel* folders_ = nullptr;
    PatientFilesModel* files_ = nullptr;
    std::string folder_;
    bool pickMode_ = false;
    std::string picked_;
    bool scanning_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace quelvin
