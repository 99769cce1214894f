#pragma once
// Keeps the mouse on one widget while something is drawn on it, and moves the pointer there. Confinement is
// a mouse grab: every mouse event goes to the widget until Release, wherever the pointer is (the pointer
// itself is not held back). The glide moves the pointer in steps on a timer; it works on X11, while a Wayland
// compositor lets no program move the pointer, so there it stays where the user leaves it.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <vector>

class QTimer;
class QWidget;

namespace quelvin {

// No signals or slots of its own (no Q_OBJECT): the timer calls Step through a functor connection.
class MouseFencer : public QObject {
public:
    static constexpr int GlideSteps = 20;
    static constexpr int GlideStepMs = 5;

    explicit MouseFencer(QObject* parent = nullptr);
    ~MouseFencer() override;

    // Grabs the mouse for `widget` (a visible widget only); a previous grab is released first.
    void Confine(QWidget* widget);
    void Release();
    QWidget* Confined() const { return confined_; }

    // Moves the pointer from where it is towards `target` (global coordinates) in GlideSteps steps of a
    // twentieth of the distance each (integer division), GlideStepMs apart. A new glide replaces one under
    // way.
    void Glide(QPoint target);
    bool Gliding() const;
    // The pointer positions of a glide from `from` to `to`, one per step.
    static std::vector<QPoint> GlidePath(QPoint from, QPoint to);

private:
    void Step();

    QPointer<QWidget> confined_;
    QTimer* timer_;
    std::vector<QPoint> path_;
    std::size_t next_ = 0;
};

}  // namespace quelvin
