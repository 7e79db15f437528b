// What the test modules report back: the argument a test passes to
// DELoadModule points at one of these.
#ifndef OVX_TESTS_LOADING_TESTMODULEPROBE_H
#define OVX_TESTS_LOADING_TESTMODULEPROBE_H

struct TestModuleProbe {
    int initCalls = 0;
    int exitCalls = 0;
    int infoCalls = 0;
    // What ExitModule answers.
    int exitResult = 0;
};

#endif
