#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

namespace nulva::test {

// The child of root named name (its identifier); a failure of the test when there is none.
template<class T>
T* namedChild(const QWidget* root, const char* name)
{
    T* found = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        ADD_FAILURE() << "no " << name;
    return found;
}

} // namespace nulva::test
