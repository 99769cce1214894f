/*
 * Patient-file browser: a folder tree beside a table of the chosen folder's study files, which a
 * scanner fills from a worker thread. The entries set the mode flags and call Execute, which picks
 * the start folder from the settings and starts ScanFolder. While a scan runs, the scanner's
 * prompts, progress and splitter hooks are swapped for relays that run them on the dialog's thread
 * through ScanJob, and rows arrive in queued batches; StopScan or ScanEnded restores the hooks.
 * OpenSelected claims the file, may ask for a test, and either opens it for editing or returns its
 * path.
 */
#include "ui/browser/DlgSelectPatient.h"

#include "ui_DlgSelectPatient.h"

#include "clinic/study/StudyAccess.h"
#include "core/fs/Paths.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Color.h"
#include "ui/FileCommands.h"
#include "ui/browser/ModelessDlg.h"
#include "ui/widgets/ModelGrid.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int kTextSignatures = 177;
constexpr int kTextInUse = 509;
constexpr int kTableBarFore = 16;
constexpr int kTableBarBack = 17;
constexpr const char* kTopicOpen = "Topics\\2._Basic_functions\\2._Managing_files\\Open_file.htm";
// Rows of a scan go to the grid in batches: a screenful first, so that it shows early, then larger ones, so
// that a folder of thousands of files is not slowed by the grid's relayouts.
constexpr std::size_t kFirstBatch = 40;
constexpr std::size_t kLaterBatch = 500;
// The answer a conversion question gets when the scan stops before anyone replies.
constexpr int kNoAnswer = 7;

// Strips trailing slashes but keeps a lone "/", so "/data//" becomes "/data" and the root stays a
// valid path.
QString FolderQ(const std::string& folder) {
    QString path = PathQ(folder);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

// Gives back bytes that always end in a delimiter, the form folder_ is kept and compared in.
std::string FolderBytes(const QString& folder) {
    return IncludeTrailingPathDelimiter(QFile::encodeName(folder).toStdString());
}

}  // namespace

// The progress box of a conversion run, parented like the scan's other prompts.
class TdlgSelectPatient::Progress : public ScanProgress {
public:
    // Made once with the dialog as the scanner's owner progress. During a scan it is reached only
    // through RelayProgress, so it always runs on the dialog's thread.
    explicit Progress(TdlgSelectPatient& owner) : owner_(owner) {}
    void Begin(int position, int maximum, int minimum) override {
        // PromptParent is taken when Begin runs, so before the dialog is shown the box hangs on
        // the dialog's parent.
        box_ = std::make_unique<TModelessDlg>(position, maximum, minimum, owner_.PromptParent());
        box_->show();
    }
    void Step(int position, const std::string& text) override {
        // A Step before Begin or after End does nothing.
        if (!box_) return;
        box_->SetPosition(position);
        box_->SetText(PathQ(text));
        box_->repaint();
    }
    void End() override { box_.reset(); }

private:
    TdlgSelectPatient& owner_;
    std::unique_ptr<TModelessDlg> box_;
};

// One scan on the worker thread. Whatever the scan asks of the window (prompts, the progress box, the
// splitter) is relayed to the window's thread and waited for; a stop wakes the wait with a fallback answer,
// so that the window's thread can always wait for the worker's end without waiting on itself.
struct TdlgSelectPatient::ScanJob {
    std::mutex mutex;
    std::condition_variable answered;
    // stopped is what Relay waits on under the mutex. stop is the lock-free copy the scanner polls
    // while it works.
    bool stopped = false;  // under mutex
    std::atomic<bool> stop{false};
    // Set only by relayed steps on the window's thread and read by StopScan after the join, so
    // they need no lock.
    bool progressBegun = false;  // window's thread only
    bool progressEnded = false;

    // stopped is set under the lock before the notify, so a worker about to wait in Relay cannot
    // miss the wake. A call still queued then returns without running.
    void Stop() {
        {
            const std::lock_guard lock(mutex);
            stopped = true;
        }
        stop = true;
        answered.notify_all();
    }

    // Runs `call` (which captures by value only: the worker may have moved on when it runs) on `window`'s
    // thread and answers its result, or `fallback` when the scan is stopped first.
    template <class R>
    R Relay(QObject* window, std::function<R()> call, R fallback) {
        // The answer is shared because the queued call may run after Relay has already returned
        // its fallback.
        auto answer = std::make_shared<std::optional<R>>();
        QMetaObject::invokeMethod(
            window,
            [this, keep = shared(), answer, call = std::move(call)] {
                {
                    const std::lock_guard lock(mutex);
                    // A stopped job never runs the call, so no prompt appears for a scan that is
                    // gone.
                    if (stopped) return;
                }
                // The call runs outside the lock because it may open a modal prompt. Holding the
                // mutex through it would block Stop on the same thread.
                R value = call();
                {
                    const std::lock_guard lock(mutex);
                    *answer = std::move(value);
                }
                answered.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(mutex);
        // The worker waits here. The predicate covers both spurious wakeups and an answer that
        // arrived before the wait began.
        answered.wait(lock, [&] { return stopped || answer->has_value(); });
        // A value set before the stop still wins over the fallback.
        return answer->has_value() ? **answer : fallback;
    }

    // The job refers to itself weakly, so it does not own itself. ScanFolder sets this right after
    // make_shared; until then shared() is empty.
    std::weak_ptr<ScanJob> self;
    std::shared_ptr<ScanJob> shared() const { return self.lock(); }
};

TdlgSelectPatient::TdlgSelectPatient(QWidget* parent) : TdlgSelectPatient(TheStudyAccess(), parent) {}

TdlgSelectPatient::TdlgSelectPatient(StudyAccess& access, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::dlgSelectPatient>()),
      access_(access),
      scanner_(access),
      progress_(std::make_unique<Progress>(*this)) {
    ui_->setupUi(this);
    FormCreate();
}

TdlgSelectPatient::~TdlgSelectPatient() {
    // The worker uses the dialog's scanner and posts to the dialog: it ends before either goes.
    StopScan(false);
}

ModelGrid* TdlgSelectPatient::Grid() const {
    return ui_->gridSelectPatient;
}

QTreeView* TdlgSelectPatient::Tree() const {
    return ui_->DirTree;
}

void TdlgSelectPatient::FormCreate() {
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // Starts the model's background reading at the file-system root, so any absolute folder can be
    // looked up by path.
    folders_->setRootPath(QStringLiteral("/"));
    Tree()->setModel(folders_);
    // Only the name column stays visible.
    for (int column = 1; column < folders_->columnCount(); ++column) Tree()->hideColumn(column);
    // The model reads folders in the background: the chosen one comes into view, and opens, once it and its
    // parents are read; folders read elsewhere in the tree move nothing.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QModelIndex current = Tree()->currentIndex();
        const QString path = folders_->filePath(current);
        // With "/a/b" current, a load of "/", "/a" or "/a/b" brings it into view; a load of "/c"
        // leaves the tree where it is.
        if (!current.isValid() ||
            !(path == loaded || path.startsWith(loaded + QLatin1Char('/')) || loaded == QLatin1String("/")))
            return;
        Tree()->expand(current);
        Tree()->scrollTo(current, QAbstractItemView::PositionAtCenter);
    });
    // The table takes what the dialog gains; Enter anywhere opens the selected file (OK is the default).
    ui_->qt_splitter->setStretchFactor(0, 0);
    ui_->qt_splitter->setStretchFactor(1, 1);
    connect(Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this](const QModelIndex&, const QModelIndex&) { DirTreeChange(); }));

    ModelGrid* grid = Grid();
    files_ = new PatientFilesModel(grid);
    grid->setModel(files_);
    grid->horizontalHeader()->setSortIndicatorShown(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            Guarded([this](int column) { HeaderClick(column); }));
    connect(grid, &ModelGrid::DblClickCell, this, Guarded([this](int, int row) {
                // Grid rows of files start at 1 (PathOfRow subtracts one), so row 0 opens nothing.
                // A multi pick ticks rows instead of opening them.
                if (row > 0 && !MultiPick) OpenSelected();
            }));
    connect(ui_->btOkay, &QPushButton::clicked, this, Guarded([this](bool) { btOkayClick(); }));
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    connect(ui_->btHelp, &QPushButton::clicked, this, Guarded([](bool) {
                if (HelpSystem != nullptr) HelpSystem->ShowHelp();
            }));

    // The progress and prompts set here are the owner hooks that ScanFolder saves and wraps in
    // relays for each scan.
    scanner_.Progress = progress_.get();
    scanner_.Prompts.AskKey = [this](const std::string& prompt, std::string& key) {
        bool ok = false;
        // The key is typed in password mode. The caller's key is shown first and is replaced only
        // when the prompt is confirmed.
        const QString typed = QInputDialog::getText(PromptParent(), QString(), FromCp1252(prompt),
                                                    QLineEdit::Password, FromCp1252(key), &ok);
        if (ok) key = ToCp1252(typed);
        return ok;
    };
    scanner_.Prompts.AskConvert = [](const std::string& question) { return AskYesNo("", question); };
    scanner_.Prompts.PathText = PathText;

    Localize();
}

void TdlgSelectPatient::Localize() {
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    StudyFile().OldFileReader().SetSignatureLines(GetResourceString(kTextSignatures));
    TGraphColors colors = DefaultGraphColors;
    ConfigFile().GetGraphColors(colors);
    QPalette palette = Grid()->palette();
    // Both colour groups get the table colours, so the selection bar looks the same after the
    // dialog loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, ToQColor(colors[kTableBarBack]));
        palette.setColor(group, QPalette::HighlightedText, ToQColor(colors[kTableBarFore]));
    }
    Grid()->setPalette(palette);
}

QWidget* TdlgSelectPatient::PromptParent() {
    // Execute starts the first scan before exec shows the dialog, so until then prompts hang on
    // the parent rather than on a hidden window.
    return isVisible() || parentWidget() == nullptr ? this : parentWidget();
}

// --- entries ---------------------------------------------------------------------------------------------

int TdlgSelectPatient::OpenPatientFile(bool askTest) {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(kTopicOpen);
    MultiPick = false;
    OfferUpgrade = true;
    AskTest = askTest;
    // With pickMode_ false, OpenSelected opens the file for editing instead of only returning its
    // path.
    pickMode_ = false;
    return Execute();
}

bool TdlgSelectPatient::PickPatientFile(std::string& path) {
    MultiPick = false;
    OfferUpgrade = true;
    AskTest = false;
    pickMode_ = true;
    picked_.clear();
    const int result = Execute();
    // Cleared right after exec, so the other entries never inherit pick mode.
    pickMode_ = false;
    if (result != kModalOk) return false;
    path = picked_;
    return true;
}

int TdlgSelectPatient::SelectPatientFiles(std::vector<std::string>& files, const std::string& caption,
                                          bool offerUpgrade) {
    MultiPick = true;
    OfferUpgrade = offerUpgrade;
    pickMode_ = false;
    // The caller's list is ticked in advance. It is replaced only on OK, so Cancel leaves files as
    // passed.
    files_->SetChosen(files);
    const QString caption0 = windowTitle();
    setWindowTitle(FromCp1252(caption));
    int result = kModalCancel;
    try {
        result = Execute();
    } catch (...) {
        setWindowTitle(caption0);
        throw;
    }
    setWindowTitle(caption0);
    if (result == kModalOk) files = files_->Chosen();
    return result;
}

int TdlgSelectPatient::Execute() {
    ModelGrid* grid = Grid();
    // Only the multi pick ticks, and hides the selection.
    grid->setSelectionMode(MultiPick ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    files_->SetTicking(MultiPick);
    scanner_.MultiPick = MultiPick;
    scanner_.OfferUpgrade = OfferUpgrade;
    scanner_.BeginShowing();

    // The current working folder stays the start when the settings cannot be read.
    std::string start = IncludeTrailingPathDelimiter(QFile::encodeName(QDir::currentPath()).toStdString());
    try {
        // Mode 1 starts in the patient folder on this dialog's first pick, then in the previous
        // folder. Mode 2 always uses the previous folder, and any other mode uses the patient
        // folder.
        switch (ConfigFile().GetPathMode()) {
            case 1:
                start = FirstPick ? ConfigFile().GetPatientFilePath() : ConfigFile().GetPreviousPath();
                break;
            case 2:
                start = ConfigFile().GetPreviousPath();
                break;
            default:
                start = ConfigFile().GetPatientFilePath();
                break;
        }
    } catch (const std::exception&) {
        // Settings that cannot be read leave the current folder.
    }
    // SetFolder runs before ScanFolder because the scan reads folder_. SetFolder also blocks the
    // tree's signals, so moving the tree starts no second scan.
    SetFolder(start);
    ScanFolder();
    // exec gives the code passed to done: 1 after OpenSelected succeeds or a multi pick is
    // accepted, 2 otherwise.
    return exec();
}

// --- folder and scan -------------------------------------------------------------------------------------

void TdlgSelectPatient::SetFolder(const std::string& folder) {
    // folder_ is set even when the tree has no index for the path, so the scan still lists that
    // folder.
    const QString path = QDir(FolderQ(folder)).absolutePath();
    folder_ = FolderBytes(path);
    const QModelIndex index = folders_->index(path);
    if (!index.isValid()) return;
    // Blocked so that DirTreeChange does not run, and scan again, while the current index moves.
    const QSignalBlocker quiet(Tree()->selectionModel());
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        Tree()->expand(parent);
    Tree()->expand(index);
    Tree()->setCurrentIndex(index);
    Tree()->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TdlgSelectPatient::ChangeFolder(const std::string& folder) {
    // Compared in the same normalised form as folder_, so "/x/" and "/x" count as one folder and
    // do not rescan.
    const std::string wanted = FolderBytes(QDir(FolderQ(folder)).absolutePath());
    if (wanted == folder_) return;
    SetFolder(wanted);
    ScanFolder();
}

void TdlgSelectPatient::DirTreeChange() {
    const QModelIndex current = Tree()->currentIndex();
    if (!current.isValid()) return;
    const std::string wanted = FolderBytes(folders_->filePath(current));
    // A tree move onto the folder already listed starts no second scan.
    if (wanted == folder_) return;
    folder_ = wanted;
    ScanFolder();
}

void TdlgSelectPatient::ScanFolder() {
    // No ScanFinished for the scan replaced: a slot of it that started a scan would race this one.
    StopScan(false);
    auto job = std::make_shared<ScanJob>();
    job->self = job;
    // job_ marks the live scan. Queued posts of an older job compare unequal to it and are
    // dropped.
    job_ = job;
    scanning_ = true;
    ClearGrid();

    // The owner's hooks stand aside for relays to them while the scan runs.
    ownerPrompts_ = scanner_.Prompts;
    ownerProgress_ = scanner_.Progress;
    ownerSplitter_ = scanner_.Splitter;
    ScanPrompts prompts;
    prompts.PathText = ownerPrompts_.PathText;
    // The prompt and key are copied into the call because the worker's locals may be gone when it
    // runs. After a stop, the key comes back unchanged with false.
    if (ownerPrompts_.AskKey)
        prompts.AskKey = [this, job, ask = ownerPrompts_.AskKey](const std::string& prompt,
                                                                 std::string& key) {
            using Answer = std::pair<bool, std::string>;
            const Answer answer = job->Relay<Answer>(
                this,
                [ask, prompt, key] {
                    std::string typed = key;
                    const bool ok = ask(prompt, typed);
                    return Answer(ok, typed);
                },
                Answer(false, key));
            key = answer.second;
            return answer.first;
        };
    if (ownerPrompts_.AskConvert)
        prompts.AskConvert = [this, job, ask = ownerPrompts_.AskConvert](const std::string& question) {
            // A stop before the reply gives kNoAnswer.
            return job->Relay<int>(
                this, [ask, question] { return ask(question); }, kNoAnswer);
        };
    scanner_.Prompts = prompts;

    class RelayProgress : public ScanProgress {
    public:
        RelayProgress(TdlgSelectPatient& owner, std::shared_ptr<ScanJob> job, ScanProgress* to)
            : owner_(owner), job_(std::move(job)), to_(to) {}
        // The flags are set on the window's thread inside the relayed step, so StopScan can tell
        // whether it must close a box the scan opened.
        void Begin(int position, int maximum, int minimum) override {
            Pass([position, maximum, minimum](ScanProgress& to, ScanJob& job) {
                job.progressBegun = true;
                to.Begin(position, maximum, minimum);
            });
        }
        void Step(int position, const std::string& text) override {
            Pass([position, text](ScanProgress& to, ScanJob&) { to.Step(position, text); });
        }
        void End() override {
            Pass([](ScanProgress& to, ScanJob& job) {
                job.progressEnded = true;
                to.End();
            });
        }

    private:
        // The worker blocks until each step has run on the window's thread. After a stop the step
        // is dropped and Pass returns at once.
        void Pass(std::function<void(ScanProgress&, ScanJob&)> step) {
            job_->Relay<bool>(
                &owner_,
                [to = to_, job = job_.get(), step = std::move(step)] {
                    step(*to, *job);
                    return true;
                },
                false);
        }
        TdlgSelectPatient& owner_;
        std::shared_ptr<ScanJob> job_;
        ScanProgress* to_;
    };
    // Without an owner progress there is no relay, and the scanner gets a null progress.
    relayProgress_ = ownerProgress_ != nullptr ? std::make_unique<RelayProgress>(*this, job, ownerProgress_)
                                               : std::unique_ptr<ScanProgress>();
    scanner_.Progress = relayProgress_.get();

    SplitterHook splitter;
    // The owner's hook fills a local name on the window's thread. fileName changes only when a
    // candidate was found.
    if (ownerSplitter_.FindCandidate)
        splitter.FindCandidate = [this, job, find = ownerSplitter_.FindCandidate](std::string& fileName) {
            using Answer = std::pair<bool, std::string>;
            const Answer answer = job->Relay<Answer>(
                this,
                [find] {
                    std::string name;
                    const bool found = find(name);
                    return Answer(found, name);
                },
                Answer(false, std::string()));
            if (answer.first) fileName = answer.second;
            return answer.first;
        };
    if (ownerSplitter_.Run)
        splitter.Run = [this, job, run = ownerSplitter_.Run](const std::string& fileName) {
            return job->Relay<bool>(
                this, [run, fileName] { return run(fileName); }, false);
        };
    scanner_.Splitter = splitter;

    // The worker's batch, touched by the worker only.
    struct Batch {
        std::vector<FolderRow> rows;
        std::size_t limit = kFirstBatch;
        int passes = 0;
    };
    auto batch = std::make_shared<Batch>();
    // job == job_ drops the steps of a scan stopped or replaced since, so a late batch never lands
    // in another folder's grid.
    const auto post = [this, job](std::function<void()> step) {
        QMetaObject::invokeMethod(
            this,
            [this, job, step = std::move(step)] {
                if (job == job_) step();
            },
            Qt::QueuedConnection);
    };
    const auto flush = [this, batch, post] {
        // An empty batch posts nothing, and the limit rises only after a batch was actually
        // posted.
        if (batch->rows.empty()) return;
        post([this, rows = std::move(batch->rows)] { AddRows(rows); });
        // Cleared after the move, because a moved-from vector is valid but its contents are
        // unspecified.
        batch->rows.clear();
        // For 1200 files: batches of 40, 500 and 500, then the remaining 160 in the final flush.
        batch->limit = kLaterBatch;
    };
    scanner_.RowFound = [batch, flush](const FolderRow& row) {
        batch->rows.push_back(row);
        if (batch->rows.size() >= batch->limit) flush();
    };
    // After the splitter ran the folder is listed again from its first file: the grid starts over.
    scanner_.PassBegins = [this, batch, post] {
        batch->rows.clear();
        batch->limit = kFirstBatch;
        // The first pass keeps the grid that ScanFolder already cleared; each later pass clears it
        // on the window's thread.
        if (batch->passes++ > 0) post([this] { ClearGrid(); });
    };
    scanner_.Stop = [job] { return job->stop.load(); };
    // Lets the scanner run a step on the window's thread and wait for it; after a stop the step is
    // skipped.
    scanner_.OnOwnerThread = [this, job](const std::function<void()>& step) {
        job->Relay<bool>(
            this,
            [step] {
                step();
                return true;
            },
            false);
    };

    // The folder is copied, so the worker never reads folder_, which the window's thread may
    // change. scanner_ itself is shared, so its hooks are swapped only while no worker runs.
    worker_ = std::thread([this, folder = folder_, flush, post] {
        try {
            scanner_.Scan(folder);
        } catch (const std::exception& e) {
            LogInfo(std::string("Folder scan ended early: ") + e.what());
        } catch (...) {
            LogInfo("Folder scan ended early");
        }
        // These also run after an exception, so the last rows and ScanEnded still arrive. After a
        // stop, post drops them because job_ no longer matches.
        flush();
        post([this] { ScanEnded(); });
    });
}

void TdlgSelectPatient::StopScan(bool tell) {
    // With no job, nothing runs and no ScanFinished is sent.
    if (!job_) return;
    job_->Stop();
    // The join blocks the window's thread but does not wait on itself: Stop woke every Relay wait,
    // and queued calls return without running.
    if (worker_.joinable()) worker_.join();
    // A progress box the stopped scan opened closes with it.
    if (job_->progressBegun && !job_->progressEnded && ownerProgress_ != nullptr) ownerProgress_->End();
    RestoreHooks();
    job_.reset();
    scanning_ = false;
    // tell is false when a new scan follows at once or the dialog is being destroyed.
    if (tell) emit ScanFinished();
}

void TdlgSelectPatient::ScanEnded() {
    // The worker posted this as its last step, so the join only waits for the thread to finish
    // returning.
    if (worker_.joinable()) worker_.join();
    RestoreHooks();
    job_.reset();
    scanning_ = false;
    ModelGrid* grid = Grid();
    // Re-applies a sort chosen during the scan, because rows appended after the click came in
    // unsorted.
    if (sortColumn_ >= 0) files_->sort(sortColumn_, sortOrder_);
    grid->resizeColumnsToContents();
    grid->setColumnHidden(colPath, true);
    grid->setColumnHidden(colCheck, !MultiPick);
    // A folder with no rows still emits FirstRowsShown once, at the end; otherwise AddRows has
    // already emitted it.
    if (shownRows_ == 0) emit FirstRowsShown();
    emit ScanFinished();
}

void TdlgSelectPatient::RestoreHooks() {
    scanner_.Prompts = ownerPrompts_;
    scanner_.Progress = ownerProgress_;
    scanner_.Splitter = ownerSplitter_;
    scanner_.RowFound = nullptr;
    scanner_.PassBegins = nullptr;
    scanner_.Stop = nullptr;
    scanner_.OnOwnerThread = nullptr;
    // The relay progress goes last, once the scanner no longer points at it.
    relayProgress_.reset();
}

void TdlgSelectPatient::FormActivate() {
    // The boxes and prompts of a scan activate the window again when they close: those never rescan.
    if (scanning_ || !isVisible()) return;
    if (isMinimized()) showNormal();
    // Coming back to the dialog rescans only when the scanner reports that folder_'s listing
    // changed.
    if (scanner_.ListingChanged(folder_)) ScanFolder();
}

void TdlgSelectPatient::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QSplitter* splitter = ui_->qt_splitter;
    // The tree gets a third of the width: 900 px with a 5 px handle gives 300 and 595.
    const int tree = splitter->width() / 3;
    splitter->setSizes({tree, std::max(splitter->width() - tree - splitter->handleWidth(), 0)});
    Tree()->scrollTo(Tree()->currentIndex(), QAbstractItemView::PositionAtCenter);
    // The keys act on the files first: arrows move along them, Enter opens the one selected.
    Grid()->setFocus();
}

bool TdlgSelectPatient::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    // The base class handles the event first; activation then runs FormActivate.
    if (e->type() == QEvent::WindowActivate) Guarded([this] { FormActivate(); })();
    return handled;
}

void TdlgSelectPatient::ClearGrid() {
    ModelGrid* grid = Grid();
    grid->horizontalHeader()->setSortIndicatorShown(false);
    // -1 means ScanEnded has no sort to re-apply.
    sortColumn_ = -1;
    files_->Clear();
    grid->setColumnHidden(colPath, true);
    grid->setColumnHidden(colCheck, !MultiPick);
    shownRows_ = 0;
}

void TdlgSelectPatient::AddRows(const std::vector<FolderRow>& rows) {
    if (rows.empty()) return;
    // Only the batch that lands in an empty grid selects the first row and emits FirstRowsShown.
    const bool first = shownRows_ == 0;
    files_->Append(rows);
    shownRows_ += static_cast<int>(rows.size());
    if (first) {
        ModelGrid* grid = Grid();
        grid->setCurrentIndex(files_->index(0, colName));
        grid->resizeColumnsToContents();
        grid->setColumnHidden(colPath, true);
        grid->setColumnHidden(colCheck, !MultiPick);
        emit FirstRowsShown();
    }
}

std::string TdlgSelectPatient::PathOfRow(int row) const {
    // Grid rows count from 1 and model rows from 0, so grid row 1 is model row 0.
    return files_->Path(row - 1);
}

void TdlgSelectPatient::HeaderClick(int column) {
    // The tick column and any column past ColumnCount never sort.
    if (column == colCheck || column >= ColumnCount) return;
    // A second click on the ascending column turns it descending; any other click sorts ascending.
    // Clicks on name, name, date give ascending, descending, ascending.
    sortOrder_ =
        column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    files_->sort(column, sortOrder_);
    Grid()->horizontalHeader()->setSortIndicator(column, sortOrder_);
    Grid()->horizontalHeader()->setSortIndicatorShown(true);
}

// --- buttons ---------------------------------------------------------------------------------------------

void TdlgSelectPatient::btOkayClick() {
    // In a multi pick, OK accepts the ticked set. Otherwise it opens the selected file, as Enter
    // and a double click do.
    if (MultiPick)
        done(kModalOk);
    else
        OpenSelected();
}

void TdlgSelectPatient::reject() {
    done(kModalCancel);
}

void TdlgSelectPatient::done(int result) {
    // Every close (OK, Cancel, Escape) stops the scan first and sends ScanFinished.
    StopScan(true);
    QDialog::done(result);
}

void TdlgSelectPatient::OpenSelected() {
    const int row = Grid()->Row();
    const std::string path = row > 0 ? PathOfRow(row) : std::string();
    // No current row, or a row without a path, cancels the dialog.
    if (path.empty()) {
        done(kModalCancel);
        return;
    }
    // A pick while the scan runs (its first rows shown): the scan ends before the lock is taken and the
    // current lease handed over, so that the worker never converts a file whose lease this thread frees,
    // nor claims while it changes hands. Where the dialog stays open, the folder is scanned afresh.
    const bool wasScanning = scanning_;
    StopScan(true);
    if (scanning_) StopScan(false);  // a slot of ScanFinished started another
    // As a destructor it also acts on every early return below. It leaves things alone when a scan
    // already runs or the dialog is hidden, and it logs errors rather than throwing them out of a
    // destructor.
    struct Rescan {
        TdlgSelectPatient& dialog;
        bool wanted;
        ~Rescan() {
            if (!wanted || !dialog.isVisible() || dialog.scanning_) return;
            try {
                dialog.ScanFolder();
            } catch (const std::exception& e) {
                LogInfo(std::string("Folder not scanned again: ") + e.what());
            }
        }
    } rescan{*this, wasScanning};
    // The lock first: a file another program holds is neither asked about nor opened.
    PendingLease probe = access_.Claim(path);
    // When the claim is not valid, the dialog stays open and, through Rescan, scans again.
    if (!probe.Valid()) {
        ShowInformation("", Format(GetResourceString(kTextInUse), {PathText(path)}));
        return;
    }
    if (pickMode_) {
        // Pick mode stops at the claim: no study is opened here.
        picked_ = path;
    } else {
        int32_t test = 1;
        {
            // This study object lives only in this block and is used just to count and choose
            // tests.
            TQuelvinProFile study;
            study.Open(path);
            // A test is asked for only when there are two or more; otherwise test 1 is used. A
            // missing hook, or an answer other than 1, leaves the dialog open.
            if (AskTest && study.GetTestCount() >= 2) {
                const auto& select = PickTest;
                if (!select || select(study, 0) != kModalOk) return;
                test = study.TestNumber();
            }
        }
        // The probe makes way for the lease that OpenForEdit takes.
        probe = PendingLease();
        if (access_.OpenForEdit(path, test) == StudyAccess::OpenResult::InUse) {
            ShowInformation("", Format(GetResourceString(kTextInUse), {PathText(path)}));
            return;
        }
    }
    std::string previous = folder_;
    // Stored without the trailing slash, except for the root "/": "/data/pat/" becomes
    // "/data/pat".
    if (previous.size() > 1 && previous.back() == '/') previous.pop_back();
    ConfigFile().SetPreviousPath(previous);
    // From now on, path mode 1 starts in the previous folder.
    FirstPick = false;
    done(kModalOk);
}

}  // namespace quelvin
