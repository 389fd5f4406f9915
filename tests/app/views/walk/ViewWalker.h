#pragma once

#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace nulva::test {

// Looks at a window as it is drawn and says what a reader would stumble on:
// - a widget whose drawing spills out of its parent (and so out of its window); a scroll
//   area's content may run on downwards, not sideways;
// - a text cut by its widget's edge, or shortened with "…" where no text of the language's
//   table ends so, unless the widget elides on purpose (a label given an elide mode);
// - a text with less than WCAG's 4.5:1 against what lies under it (3:1 when large: 24 px, or
//   19 px bold), and a mark with less than 3:1: a symbol, a picture, and each shape a control
//   draws that carries no words (a shape under words is their ground, a line of two pixels a
//   rule, and a control painted edge to edge has its commonest colour as ground and the
//   shapes along its edge as frame). A disabled control is exempt, as WCAG has it.
//   A text is judged against its ground as drawn, and also against the ground its widget
//   declares (ThemeGround), which the still picture may not show: a hovered card's.
// Contrast is read from the drawn pixels: what lies under a text or a mark is the commonest
// colour just round it; the mark's is its most contrasting pixel (its solid part).
class ViewWalker {
public:
    // texts: the language's table, whose own "…" are no cuts.
    explicit ViewWalker(const QStringList& texts);

    // Walks window; place names it in the findings.
    void walk(QWidget& window, const std::string& place);

    const std::vector<std::string>& findings() const { return m_findings; }
    // The window as last drawn.
    const QImage& picture() const { return m_picture; }

private:
    void report(const std::string& finding);
    bool endsAsTheTableDoes(const QString& text) const;

    QStringList m_ellipsisEnds;
    std::vector<std::string> m_findings;
    std::set<std::string> m_reported;
    QImage m_picture;
};

} // namespace nulva::test
