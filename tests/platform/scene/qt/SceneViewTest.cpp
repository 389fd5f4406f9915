/*
 * Counts the frames a SceneView widget draws while it is shown, hidden, idle or animated. A Qt
 * application is made once for the process. The fixture then puts a ball and a camera in a scene
 * and gives both to the view, and pass() moves Qt's events and the virtual clock forward together.
 */
#include <memory>

#include <QApplication>
#include <gtest/gtest.h>

#include "platform/foundation/VirtualRunLoop.h"
#include "platform/scene/Action.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Primitives.h"
#include "platform/scene/Scene.h"
#include "platform/scene/qt/SceneView.h"

namespace platform {
namespace {

QApplication& application()
{
    // QApplication keeps referring to argc and argv, so they are static and live as long as it
    // does.
    static int argc = 1;
    static char name[] = "exercises_tests";
    static char* argv[] = {name, nullptr};
    // Must come before the application is made, as the platform is chosen then. A value set from
    // outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Makes sure the application exists before any widget of the fixture.
struct WithApplication {
    // A base class is built before the members, and a widget such as view cannot be made without
    // an application.
    WithApplication() { application(); }
};

class SceneViewTest : public ::testing::Test, private WithApplication {
protected:
    SceneViewTest()
    {
        auto ball = Node::make("ball");
        ball->setGeometry(std::make_shared<Geometry>(std::make_shared<Mesh>(primitives::sphere(1, 16)), Material::make()));
        scene.rootNode()->addChild(ball);
        this->ball = ball;
        camera->setCamera(Camera{40, 0.1f, 100, 0, 0});
        camera->setPosition({0, 0, 6});
        scene.rootNode()->addChild(camera);
        view.resize(64, 48);
        view.setScene(&scene, camera);
    }

    // Lets Qt and the virtual loop run for a while, in small steps.
    void pass(double seconds, double step = 1.0 / 120)
    {
        // A step of 1/120 second gives four rounds for each frame at thirty a second. The final
        // round below picks up what the last step left behind.
        for (double t = 0; t < seconds; t += step) {
            QCoreApplication::processEvents();
            loop.advance(step);
        }
        QCoreApplication::processEvents();
        loop.drain();
    }

    VirtualRunLoop loop;
    Scene scene;
    std::shared_ptr<Node> camera = Node::make("camera");
    std::shared_ptr<Node> ball;
    // Declared last and so destroyed first, while the scene and loop it uses still exist.
    SceneView view;
};

TEST_F(SceneViewTest, DrawsWhenShownThenRestsWhileIdle)
{
    pass(0.2);
    EXPECT_EQ(view.frameCount(), 0u) << "nothing while hidden";
    view.show();
    pass(0.2);
    EXPECT_EQ(view.frameCount(), 1u);
    EXPECT_EQ(view.lastFrame().width(), 64);
    pass(2);
    EXPECT_EQ(view.frameCount(), 1u) << "no frames while nothing changes";
    ball->setPosition({0.5f, 0, 0});
    pass(0.2);
    EXPECT_EQ(view.frameCount(), 2u) << "one frame for a change";
}

TEST_F(SceneViewTest, DrawsAtMostThirtyFramesASecondWhileAnActionRuns)
{
    view.show();
    pass(0.2);
    const auto before = view.frameCount();
    ball->runAction(Action::moveBy({1, 0, 0}, 2.0));
    pass(1);
    const auto during = view.frameCount() - before;
    // About thirty frames are expected in the second; the bounds leave room for frames falling at
    // its edges.
    EXPECT_GE(during, 25u);
    EXPECT_LE(during, 31u);
    // With the second above this makes three, more than the action's two.
    pass(2);
    const auto after = view.frameCount();
    pass(1);
    EXPECT_EQ(view.frameCount(), after) << "the action has ended";
}

TEST_F(SceneViewTest, NoFramesWhileHidden)
{
    view.show();
    pass(0.2);
    view.hide();
    ball->runAction(Action::moveBy({1, 0, 0}, 2.0));
    const auto hidden = view.frameCount();
    pass(1);
    EXPECT_EQ(view.frameCount(), hidden);
    view.show();
    pass(0.5);
    EXPECT_GT(view.frameCount(), hidden) << "drawing resumes when shown";
}

} // namespace
} // namespace platform
