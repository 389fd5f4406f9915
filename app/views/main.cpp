/*
 * Hands the command line to runNulva and returns its exit status.
 */
#include "app/views/NulvaProgram.h"

int main(int argc, char** argv)
{
    return nulva::runNulva(argc, argv);
}
