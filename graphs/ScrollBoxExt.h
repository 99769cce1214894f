#pragma once
// A scroll box without a frame that tells its owner when it scrolled: OnScrollHorz and OnScrollVert get the
// new position of either bar (after the scroll; a repaint afterwards is all the owners need). A failing
// handler is logged and otherwise swallowed, so the scroll itself always happens.

#include <QScrollArea>

#include <functional>

namespace quelvin {

class TScrollBoxExt : public QScrollArea {
    Q_OBJECT
public:
    using TScrollEvent = std::function<void(QObject* sender, int pos)>;

    explicit TScrollBoxExt(QWidget* parent = nullptr);

    TScrollEvent OnScrollHorz;
    TScrollEvent OnScrollVert;

private:
    void Report(const TScrollEvent& handler, int pos);
};

}  // namespace quelvin
