/*
 * Holds one row per reading of a study's current test for Qt views. Prepare sizes the table to the
 * test and blanks every row. Fill then decodes each reading once and keeps its status, record,
 * comment and code. Text builds the other cell texts on a view's first request and caches them in
 * the row. SetStatus and SetComment change single rows afterwards, and data answers text,
 * alignment, colours and the custom roles from the kept row alone. Prepare must run before Fill,
 * because Fill walks only the rows Prepare made.
 */
#include "ui/models/ReadingsTableModel.h"

#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/BPRec.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Color.h"
#include "ui/review/ReadingsViewRules.h"

#include <QColor>
#include <QScopeGuard>

#include <algorithm>

namespace quelvin {

namespace {

// Grid columns of the systolic and diastolic values, the only columns that data paints in the
// graph table's colours.
constexpr int kSysColumn = 2;
constexpr int kDiaColumn = 3;
// The text colour of a reading that is not valid.
const QColor kSilver(192, 192, 192);
// Colour indexes of the graph's table: "Table sys fore color" and the three after it.
constexpr int kTableSysFore = 18;
constexpr int kTableSysBack = 19;
constexpr int kTableDiaFore = 20;
constexpr int kTableDiaBack = 21;

// The grid's float format "%5.0f" for a cell that holds a number; other texts as they are.
std::string FloatCell(const std::string& text) {
    // Only text that parses as an integer is reformatted: "120" comes back as "  120", five wide
    // with no decimals, while text such as "abc" is returned unchanged.
    int32_t value = 0;
    if (!TryStrToInt(text, value)) return text;
    return Format("%5.0f", {static_cast<double>(value)});
}

// The colour table entry is converted at each call, so a change to the table shows on the next
// repaint.
QColor TableColor(const TGraphColors& colors, int index) {
    return ToQColor(colors[static_cast<std::size_t>(index)]);
}

// A reading that shows a mark (excluded, no pressure, event) is not valid.
bool Marked(uint8_t status) {
    // A status whose mark text is empty counts as valid; any status with a mark counts as not
    // valid.
    return ReadingStatusMark(status)[0] != '\0';
}

}  // namespace

// headers_ starts with one empty entry per default column, so headerData can index it before any
// Resize.
ReadingsTableModel::ReadingsTableModel(const TGraphColors& colors, QObject* parent)
    : QAbstractTableModel(parent), colors_(colors), headers_(static_cast<std::size_t>(columns_)) {}

// Rows and columns are resized with matching begin and end notifications so attached views stay
// consistent; for example, going from 9 to 10 columns announces column 9 as inserted. Shrinking
// drops the trailing rows and the captions of the removed columns.
void ReadingsTableModel::Resize(int rows, int columns) {
    const int oldRows = static_cast<int>(rows_.size());
    if (rows < oldRows) {
        beginRemoveRows({}, rows, oldRows - 1);
        rows_.resize(static_cast<std::size_t>(rows));
        endRemoveRows();
    } else if (rows > oldRows) {
        beginInsertRows({}, oldRows, rows - 1);
        rows_.resize(static_cast<std::size_t>(rows));
        endInsertRows();
    }
    if (columns < columns_) {
        beginRemoveColumns({}, columns, columns_ - 1);
        columns_ = columns;
        headers_.resize(static_cast<std::size_t>(columns_));
        endRemoveColumns();
    } else if (columns > columns_) {
        beginInsertColumns({}, columns_, columns - 1);
        columns_ = columns;
        // Before the views hear of the new columns: they ask for their captions at once.
        headers_.resize(static_cast<std::size_t>(columns_));
        endInsertColumns();
    }
}

// For callers that set no column captions between the two steps.
std::vector<int32_t> ReadingsTableModel::Load(TQuelvinProFile& study) {
    Prepare(study);
    return Fill(study);
}

void ReadingsTableModel::Prepare(TQuelvinProFile& study) {
    // The monitor kind decides the layout: an older-model test gets the code column at 8 and the
    // comment at 9; any other test has its comment at 8 and nine columns in all.
    olderModel_ = study.GetMonitorKind() == TMonitorKind::Kestrelbox;
    // A negative reading count is treated as an empty test.
    const int count = std::max(study.GetReadingCount(), 0);
    const int columns = CommentColumn() + 1;
    Resize(count, columns);
    // Rows kept through Resize still hold the previous test's data, so every row is reset, which
    // clears Filled, StatusSet and the cached texts.
    for (Row& row : rows_) row = Row{};
    // Resize announces only added or removed rows, so the rows that survived need this signal to
    // be redrawn empty.
    if (count > 0) emit dataChanged(index(0, 0), index(count - 1, columns - 1));
}

std::vector<int32_t> ReadingsTableModel::Fill(TQuelvinProFile& study) {
    std::vector<int32_t> noPressure;
    int32_t filled = 0;
    // The guard reports the rows filled so far even when a reading throws: if reading 5 fails,
    // rows 1 to 4 are announced and shown.
    const auto shown = qScopeGuard([this, &filled] {
        if (filled > 0) emit dataChanged(index(0, 0), index(filled - 1, columns_ - 1));
    });
    // With no rows nothing is read, and the returned list is empty.
    if (rows_.empty()) return noPressure;
    // One look at the file for the whole test: its readings decoded once, the comments looked up only
    // where a comment key is stored.
    const IniSnapshot look = study.Snapshot();
    const std::shared_ptr<const TDecodedReadings> readings = study.DecodedReadings();
    // A test without decoded readings leaves every row blank and returns no numbers.
    if (!readings) return noPressure;
    // These numbers are walked with one forward iterator against n rising from 1, which relies on
    // them being in ascending order.
    const std::vector<int32_t> commented = study.CommentedReadingNumbers();
    auto nextComment = commented.begin();
    kind_ = readings->Kind;
    // The date format and format settings are captured now, so texts that Text builds later match
    // this Fill.
    dateFormat_ = GetResourceString(153);
    formatSettings_ = DefaultFormatSettings();
    for (int32_t n = 1; n <= static_cast<int32_t>(rows_.size()); ++n) {
        const TBPRec reading = study.ReadReading(*readings, n);
        // A decoding error is rethrown as soon as it is seen after a read; Fill stops at that
        // reading and the guard announces the rows before it.
        if (readings->KindError) std::rethrow_exception(readings->KindError);
        Row& row = rows_[static_cast<std::size_t>(n - 1)];
        row.Status = ShownReadingStatus(reading);
        // The returned numbers are 1-based and in reading order.
        if (row.Status != reading.Status) noPressure.push_back(n);
        row.Rec = reading;
        // Decided here, not when the texts are first asked: a status stored later changes the mark alone,
        // whether the row was shown before or not.
        row.Pressures = row.Status != bpsEventMarker;
        while (nextComment != commented.end() && *nextComment < n) ++nextComment;
        // The walk above skips comment numbers below n. Only a number equal to n means the file
        // holds a comment key for this reading, so only then is the comment read.
        std::string comment =
            nextComment != commented.end() && *nextComment == n ? study.GetReadingComment(n) : std::string();
        // Without a stored comment, the reading's code message fills the comment column.
        if (comment.empty()) comment = TQuelvinProFile::ReadingCodeMessage(reading, kind_);
        row.Comment = FromCp1252(comment);
        // Code text is kept only for older-model tests, whose table has the code column.
        if (olderModel_ && TQuelvinProFile::ShowsCodeText(reading, kind_))
            row.Code = FromCp1252(ReadingCodeText(reading.Code));
        // Texts cached by an earlier Fill are dropped, so Text rebuilds them from the new record.
        row.Texts.clear();
        row.Filled = true;
        filled = n;
    }
    return noPressure;
}

void ReadingsTableModel::SetStatus(int32_t n, uint8_t status) {
    // Numbers outside 1 to the row count are ignored.
    if (!Holds(n)) return;
    Row& row = rows_[static_cast<std::size_t>(n - 1)];
    row.Status = status;
    // StatusSet lets column 0 show the mark even on a row that Fill has not reached.
    row.StatusSet = true;
    // The whole row is announced because the mark and every column's colours follow the status;
    // Pressures stays as Fill set it.
    emit dataChanged(index(n - 1, 0), index(n - 1, columns_ - 1));
}

void ReadingsTableModel::SetComment(int32_t n, const QString& comment) {
    if (!Holds(n)) return;
    rows_[static_cast<std::size_t>(n - 1)].Comment = comment;
    // Only the comment cell is announced.
    emit dataChanged(index(n - 1, CommentColumn()), index(n - 1, CommentColumn()));
}

// Column `column` of reading n's row: the mark from the status, the comment and code as kept, the others
// made from the kept reading at the first question.
QString ReadingsTableModel::Text(const Row& row, int n, int column) const {
    // A row that was neither filled nor given a status shows no mark.
    if (column == 0)
        return row.Filled || row.StatusSet ? QString::fromLatin1(ReadingStatusMark(row.Status)) : QString();
    if (column == CommentColumn()) return row.Comment;
    // In older-model tests column 8 is the code column; in other tests column 8 is the comment,
    // answered just above.
    if (olderModel_ && column == 8) return row.Code;
    if (!row.Filled || column >= columns_) return {};
    // The texts are built once per row, on the first request for any of columns 1 to 7, and cached
    // in the mutable Texts.
    if (row.Texts.isEmpty()) {
        const TQuelvinBPStr text =
            TQuelvinProFile::ReadingFields(n, row.Rec, kind_, dateFormat_, formatSettings_);
        // Eight slots, so Texts[column] lines up with columns 0 to 7; slot 0 stays unused because
        // column 0 returned earlier.
        row.Texts = QStringList(8, QString());
        row.Texts[1] = FromCp1252(text.Number);
        // An event-marker row keeps columns 2 to 4 empty.
        if (row.Pressures) {
            row.Texts[2] = FromCp1252(FloatCell(text.Sys));
            row.Texts[3] = FromCp1252(FloatCell(text.Dia));
            row.Texts[4] = FromCp1252(FloatCell(text.HR));
        }
        row.Texts[5] = FromCp1252(text.Date);
        row.Texts[6] = FromCp1252(text.Time);
        row.Texts[7] = FromCp1252(text.Error);
    }
    return row.Texts[column];
}

uint8_t ReadingsTableModel::Status(int32_t n) const {
    // Answers 0 outside the rows.
    return Holds(n) ? rows_[static_cast<std::size_t>(n - 1)].Status : uint8_t{0};
}

QString ReadingsTableModel::Comment(int32_t n) const {
    return Holds(n) ? rows_[static_cast<std::size_t>(n - 1)].Comment : QString();
}

int ReadingsTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: child indexes have no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReadingsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

// The status column keeps the view's colours; a reading that is not valid is grey in every other column,
// and a valid one shows its pressures in the graph table's colours.
QVariant ReadingsTableModel::data(const QModelIndex& index, int role) const {
    // An index outside the rows or columns answers an empty variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return column < columns_ ? Text(row, index.row() + 1, column) : QString();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column == CommentColumn() ? Qt::AlignLeft | Qt::AlignVCenter
                                                                 : Qt::Alignment(Qt::AlignCenter));
        case Qt::ForegroundRole:
            // Column 0 keeps the view's own colours in both colour roles.
            if (column <= 0) return {};
            // Marked rows are grey in every other column, and they also get no pressure
            // backgrounds below.
            if (Marked(row.Status)) return kSilver;
            if (column == kSysColumn) return TableColor(colors_, kTableSysFore);
            if (column == kDiaColumn) return TableColor(colors_, kTableDiaFore);
            return {};
        case Qt::BackgroundRole:
            if (column <= 0 || Marked(row.Status)) return {};
            if (column == kSysColumn) return TableColor(colors_, kTableSysBack);
            if (column == kDiaColumn) return TableColor(colors_, kTableDiaBack);
            return {};
        case StatusRole:
            return row.Status;
        case ExcludedRole:
            // Only bpsExcluded counts, so a reading with another mark is not reported as excluded.
            return row.Status == bpsExcluded;
        case CommentRole:
            return row.Comment;
        default:
            return {};
    }
}

bool ReadingsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only edit-role text for the comment column is taken; the row number passed on is 1-based.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::EditRole ||
        index.column() != CommentColumn())
        return false;
    SetComment(index.row() + 1, value.toString());
    return true;
}

Qt::ItemFlags ReadingsTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the comment column is editable; the other cells keep the base flags.
    if (index.isValid() && index.column() == CommentColumn()) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ReadingsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_)
        return {};
    // A caption never set is an invalid QVariant, and then the base class's default caption is
    // answered instead.
    const QVariant& text = headers_[static_cast<std::size_t>(section)];
    return text.isValid() ? text : QAbstractTableModel::headerData(section, orientation, role);
}

bool ReadingsTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                       int role) {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= columns_)
        return false;
    // The display and edit roles store the same caption.
    headers_[static_cast<std::size_t>(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

}  // namespace quelvin
