#pragma once
// The readings of the shown test as a table: one row per reading, the columns of the readings grid (status
// mark, number, pressures, rate, date, time, error, the older monitor's code, comment). Each row keeps the
// reading's shown status, so that the excluded state, the colours and the comment are answered from the
// status and the file's texts, never read back from what a view shows.
//
// Fill keeps each reading as decoded, its comment and code text; the other texts of a row are made from the
// kept reading when a view first asks for them (a view asks only for the rows it shows), with the date format
// and format settings Fill found, so that they are the texts the file gave at Fill. Fill and Prepare drop
// them.
//
// Qt Core, and QColor for the colour roles (Qt::ForegroundRole, Qt::BackgroundRole): no widget.

#include "core/settings/ConfigRecords.h"
#include "core/studyfile/BPRec.h"
#include "core/text/Format.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace quelvin {

class TQuelvinProFile;
enum class TMonitorKind : uint8_t;

class ReadingsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        StatusRole = Qt::UserRole + 1,  // the shown status (bpsValid .. bpsEventMarker)
        ExcludedRole,                   // the reading was excluded by the user (status 1)
        CommentRole,                    // the reading's comment, in any column of its row
    };

    // `colors` is the readings graph's colour table, read at each call: whoever changes it repaints the
    // view, as it repaints the graph.
    explicit ReadingsTableModel(const TGraphColors& colors, QObject* parent = nullptr);

    // Takes the readings of `study`'s current test. Answers the readings (1-based) stored as valid or
    // excluded without a pressure: they are shown as "no blood pressure", and the caller may store that.
    std::vector<int32_t> Load(TQuelvinProFile& study);
    // Load in two steps, for a caller that names the columns in between: Prepare takes the test's shape (the
    // monitor, the number of readings) with every cell empty; Fill reads the readings in order. A reading
    // that cannot be read ends Fill with what it raised, the readings before it shown.
    void Prepare(TQuelvinProFile& study);
    std::vector<int32_t> Fill(TQuelvinProFile& study);
    // The older monitor's tests carry the code column before the comment.
    bool OlderModel() const { return olderModel_; }
    int CommentColumn() const { return olderModel_ ? 9 : 8; }

    // Reading `n` (1-based, as the study counts them) after its status or comment was stored.
    void SetStatus(int32_t n, uint8_t status);
    void SetComment(int32_t n, const QString& comment);
    uint8_t Status(int32_t n) const;
    QString Comment(int32_t n) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The comment column takes an edited text (the caller stores it in the file).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Header texts (display or edit role, one text) are set by the localiser from the language library.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    struct Row {
        uint8_t Status = 0;
        bool Filled = false;     // Rec, Comment and Code hold what Fill read
        bool StatusSet = false;  // a status stored since Prepare shows its mark
        bool Pressures = false;  // the status Fill found shows the pressures and rate (no event marker)
        TBPRec Rec;
        QString Comment;
        QString Code;
        mutable QStringList Texts;  // the columns' texts made from Rec, none until asked
    };

    void Resize(int rows, int columns);
    QString Text(const Row& row, int n, int column) const;
    bool Holds(int32_t n) const { return n >= 1 && n <= static_cast<int32_t>(rows_.size()); }

    const TGraphColors& colors_;
    bool olderModel_ = false;
    int columns_ = 9;
    std::vector<Row> rows_;
    // What the kept readings' texts are made with, as Fill found it.
    TMonitorKind kind_{};
    std::string dateFormat_;
    FormatSettings formatSettings_;
    std::vector<QVariant> headers_;  // none until the localiser names the column
};

}  // namespace quelvin
