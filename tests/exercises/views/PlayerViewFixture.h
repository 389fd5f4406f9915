#pragma once

#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "ViewTestSupport.h"
#include "exercises/ExerciseCoordinator.h"
#include "exercises/views/ExercisePlayerView.h"
#include "nudges/PopoverRouter.h"
#include "tests/exercises/ScriptedWearer.h"
#include "tests/exercises/SessionRig.h"
#include "tests/exercises/TestSupport.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/Theme.h"

namespace nulva::test {

// The player page in a window of its own over the real coordinator and session, on virtual
// time, with a wearer who does what the coach shows (or nothing, without headphones).
class PlayerViewFixture {
public:
    explicit PlayerViewFixture(bool headphones = true, bool dark = false)
    {
        m_reduceMotion = AccessibilityOptions::shared().reduceMotion.value();
        if (headphones)
            rig.wearHeadphones();
        else
            rig.goWithoutHeadphones();
        window.setProperty(Theme::darkAppearanceProperty, dark);
        window.setFixedSize(ExercisePlayerView::width, ExercisePlayerView::height);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Theme::color(ThemeColor::background, dark));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
    }

    ~PlayerViewFixture()
    {
        window.hide();
        delete page;
        coordinator.close();
        rig.loop.drain();
        AccessibilityOptions::shared().reduceMotion = m_reduceMotion;
    }

    PlayerViewFixture(const PlayerViewFixture&) = delete;
    PlayerViewFixture& operator=(const PlayerViewFixture&) = delete;

    // The page made (the popover makes it on going to the player) and shown.
    void open()
    {
        router.go(PopoverRoute::player);
        page = new ExercisePlayerView(&coordinator, router, &window);
        window.show();
        QApplication::processEvents();
        settle();
    }

    std::shared_ptr<ExerciseSession> session() const { return coordinator.session().value(); }
    ExerciseSession::Phase phase() const { return session()->phase().value(); }

    // Posted work done, the page brought up to date, Qt's events delivered.
    void settle()
    {
        rig.loop.drain();
        animations.step();
        QApplication::processEvents();
        rig.loop.drain();
    }

    // Time passes with the wearer's head sampled 25 times a second (when wearing headphones).
    void run(double seconds)
    {
        const Unseen unseen(*this);
        const int steps = int(seconds / sampleInterval + 0.5);
        for (int i = 0; i < steps; ++i)
            step();
        settle();
    }

    // Runs until the session's phase is wanted (false after seconds).
    bool runUntil(ExerciseSession::Phase wanted, double seconds = 30)
    {
        const Unseen unseen(*this);
        for (double t = 0; t < seconds; t += sampleInterval) {
            if (session() && phase() == wanted) {
                settle();
                return true;
            }
            step();
        }
        return session() && phase() == wanted;
    }

    // Skips through the exercises left to the summary; whether it came.
    bool skipToFinished()
    {
        for (int i = 0; i < 8 && session() && phase() != ExerciseSession::Phase::finished; ++i) {
            session()->skip();
            settle();
        }
        return session() && phase() == ExerciseSession::Phase::finished;
    }

    // The wearer does the first exercise (for some relief of the load), the rest are skipped,
    // and the check has sprung in on the summary; whether it came.
    bool finishAfterTheFirst()
    {
        while (session() && session()->exerciseIndex().value() == 0)
            run(1);
        const bool finished = skipToFinished();
        run(1);
        return finished;
    }

    // Whether the window stays on screen while time runs, drawing the head at every frame (slow
    // in a sanitizer build); else it is hidden meanwhile and shown again after.
    bool drawing = false;

    QImage picture()
    {
        QImage image(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Theme::color(ThemeColor::background, Theme::isDark(&window)));
        QPainter painter(&image);
        window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    template<class T>
    T* find(const char* name) const
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    ApplicationNeeded application;
    ScopedBundle bundle{buildResources()};
    SessionRig rig;
    VirtualAnimationDriver animations{rig.loop};
    ExerciseCoordinator coordinator{rig.services};
    PopoverRouter router{coordinator};
    Wearer wearer;
    bool wearing = true;
    QWidget window;
    ExercisePlayerView* page = nullptr;

private:
    // Hides the window for a run unless it is to draw.
    class Unseen {
    public:
        explicit Unseen(PlayerViewFixture& fixture)
            : m_fixture(fixture)
            , m_hidden(!fixture.drawing && fixture.window.isVisible())
        {
            if (m_hidden)
                m_fixture.window.hide();
        }
        ~Unseen()
        {
            if (!m_hidden)
                return;
            m_fixture.window.show();
            QApplication::processEvents();
        }

    private:
        PlayerViewFixture& m_fixture;
        bool m_hidden;
    };

    void step()
    {
        rig.loop.advance(sampleInterval);
        if (wearing && session() && session()->isActive())
            rig.sample(wearer.step(*session(), rig.loop.uptime()));
        animations.step();
        QApplication::processEvents();
    }

    bool m_reduceMotion = false;
};

} // namespace nulva::test
