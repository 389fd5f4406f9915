/*
 * Hands the arguments to runWidget and returns its exit status.
 */
#include "widget/views/WidgetProgram.h"

int main(int argc, char** argv)
{
    return nulva::runWidget(argc, argv);
}
