#pragma once
// The hourly-average page's table: below the header, the three summary rows and the 24 hours of the study's
// test, alone, beside a comparison test or as their difference (graphs/model/StudyComparison). The header's
// check boxes over the curve columns are kept here too (Qt::CheckStateRole), so that the view and the graph
// read one switch per curve.
//
// Qt Core only: no widget, no colour.

#include "graphs/model/StudyComparison.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>

namespace quelvin {

class TConfigFile;
class TQuelvinProFile;
class TStatistics;

class HourlyAveragesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HourlyAveragesModel(QObject* parent = nullptr);

    // Builds the page of `study`'s and `comparison`'s current tests in `mode` from `startHour` (see
    // BuildStudyComparison; `statistics` is the study's, up to date) and shows it; the header's column 1
    // takes the table's caption. Answers the table for the graph and the row heights. What reading either
    // test raises leaves the model as it was.
    const TStudyComparison& Show(TQuelvinProFile& study, TQuelvinProFile& comparison, TStatistics& statistics,
                                 TConfigFile& settings, int mode, int startHour);
    const TStudyComparison& Table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Double cells keep "\r" between their three lines, as the report reads them.
    QVariant data(const QModelIndex& index, int role) const override;
    // Texts (display or edit role, set by the localiser) and check boxes (CheckStateRole; an invalid value
    // takes the box away).
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    struct Header {
        QVariant Text;  // none until the localiser names the column
        QVariant Check;
    };

    TStudyComparison table_;
    std::array<Header, ComparisonCols> headers_;
};

}  // namespace quelvin
