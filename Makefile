# The front door: make deps | build | demo | test | bench
JOBS     ?= $(shell nproc)
BUILD    ?= build
ASAN     ?= build-asan
TSAN     ?= build-tsan
FUZZ     ?= build-fuzz
GENERATOR = -G Ninja
# The sanitizer builds have no screen tests (their Qt Tests run on Qt's
# offscreen platform), and their programs run without a screen whatever the
# caller's environment names.
NO_SCREEN = env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
# A compilation cached in another clone of the tree is found again (CI's
# fresh clone reuses the cache of a developer's tree): ccache hashes the
# paths inside the tree as relative ones.
export CCACHE_BASEDIR := $(CURDIR)
# The objects carry debug information, for which ccache would also hash the
# build folder's own path; the relative paths are enough to tell a tree's
# compilations apart.
export CCACHE_NOHASHDIR := 1
LAUNCHER  = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

.PHONY: deps build build-asan demo test test-tsan unit-asan bench clean

deps:
	@scripts/deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j$(JOBS)

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DORVIK_SANITIZE=ON

# Every test again under AddressSanitizer, LeakSanitizer and UBSan, with the
# Qt Tests of the IDE and the graphics library (LeakSanitizer reads
# tests/lsan.supp for them), a test a class (a test a function for the
# classes of tests/asan_apart.txt), less those that tests/asan_left_out.txt
# names, each with its reason.
build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j$(JOBS)

$(TSAN)/build.ninja:
	cmake -S . -B $(TSAN) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_TSAN=ON

# The thread tests (unit and language), the embedding hosts' tests and the
# Qt Tests of the IDE's threads (the engine thread and the debugger, the
# preview evaluator, the search and project scan threads, the import
# previews) under ThreadSanitizer; oneTBB's own reports are suppressed by
# tests/tsan.supp, and Qt's by tests/tsan_qt.supp, each with its reason.
QT_THREAD_TESTS = ide\.(engine\.(Bridge|Evaluator|InputAnswers|ScreenCallbacks|SleepThread)Test|debugger\.Debugger(Editor)?Test|search\.(SearchWorker|SearchBrowser|ProjectView)Test|projectview\.ScanWorkerTest|import\.[A-Za-z]+FileModelTest)\.
# Left out: the tests whose hand-over Qt makes where the detector cannot be
# told of it: the end of a QThread that runs a function (the bridge's two
# and the sleeping thread's).
# And the tasks that evaluate texts calling library procedures: a text's
# compilation enters the procedures it loads in the workspace's table of
# globals while the other tasks read it (doc/limits.md).
QT_THREAD_TESTS_LEFT_OUT = ^ide\.engine\.(BridgeTest\.(lineAnswersFitTheBuffer|interruptedWaitGivesUp)$$|SleepThreadTest\.)|^lang\.threads\.eval_library_load$$
THREAD_TESTS = ^($(QT_THREAD_TESTS)|lang\.threads\.|lang\.procedures\.threadfor_|lang\.graphics\.threads_|SettingsThreads\.|ThreadTasks\.|ThreadPool\.|ThreadforChunks\.|LoopInterrupt\.|LoopTable\.|ThreadBlocks\.|RWLockContention\.|ArgLists\.|Host\.|Transposes\.|IdeSession\.|IdeLibraries\.|OldGraphs\.ThreadBlocks)
test-tsan: deps $(TSAN)/build.ninja
	@scripts/stage "build (ThreadSanitizer)" \
	  cmake --build $(TSAN) -j$(JOBS) --target torvik torvik_graphstubs unit_executer unit_compiler unit_threads unit_embed unit_uidebug unit_graphics unit_hrx \
	  qt_ide_engine qt_ide_debugger qt_ide_search qt_ide_projectview qt_ide_import
# libtbb is not built with the detector: the hand-over of work between its
# threads is invisible to it. The suppressions name oneTBB's frames, which a
# report shows only when the other access's stack can be restored: the
# longest history keeps it, and a report that still lost it (seen about once
# in twenty loaded runs, always inside oneTBB's nested sort) gets one rerun.
	@$(call SEED_COSTS,$(TSAN))
	@TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp history_size=7" scripts/stage "tests (ThreadSanitizer)" \
	  $(NO_SCREEN) ctest --test-dir $(TSAN) --output-on-failure -j$(JOBS) -R '$(THREAD_TESTS)' -E '$(QT_THREAD_TESTS_LEFT_OUT)' \
	  --repeat until-pass:2

# The libFuzzer programs of tests/fuzz/, built by clang with the fuzzer's
# instrumentation and AddressSanitizer (tests/README.md: for a long hunt by hand).
# `make test` builds them, and only them, so that the clang tree keeps
# building; it runs none.
$(FUZZ)/build.ninja:
	cmake -S . -B $(FUZZ) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

demo: build
	@scripts/demo $(BUILD)

# A new tree has no record of how long its tests take, and ctest then starts
# them in the order they were defined: the longest, defined late, started
# last and ran on alone at a stage's end (three minutes of the sanitizer
# stage). tests/ctest_costs.txt holds, as ctest keeps them, the times of the
# tests that take two seconds or more (the longer of a plain and a sanitizer
# run), so that these start first; a tree that has run its tests keeps its
# own record.
SEED_COSTS = mkdir -p $(1)/Testing/Temporary && { test -s $(1)/Testing/Temporary/CTestCostData.txt || \
  cp tests/ctest_costs.txt $(1)/Testing/Temporary/CTestCostData.txt; }

# Each stage prints its time. The screen tests leave their pictures in
# $(BUILD)/screens/. A test of the AddressSanitizer tree that fails gets one
# rerun: LeakSanitizer's check at a process's end can itself fail ("LeakSanitizer
# has encountered a fatal error") when it cannot stop the threads of a Qt test
# (seen once in a dozen loaded runs, the test's 33 cases passed); a leak or
# an error it finds fails both runs. A plain test that fails gets one rerun
# too: the screen tests bound each wait on a window or a process (20 to 60 s),
# and on a machine loaded far past its cores one such bound can pass (orvik
# not ended 20 s after Ctrl+Q at a load of 67 on 15 cores, seen once; the test
# passed four times in a row at the same load when run alone); a fault that
# repeats fails both runs, and the first run's output stays in the log.
test: deps $(BUILD)/build.ninja $(ASAN)/build.ninja $(FUZZ)/build.ninja
	@scripts/stage "build" cmake --build $(BUILD) -j$(JOBS)
	@scripts/stage "build (AddressSanitizer)" cmake --build $(ASAN) -j$(JOBS)
	@scripts/stage "build (libFuzzer, clang)" cmake --build $(FUZZ) -j$(JOBS) --target fuzz_targets
	@$(call SEED_COSTS,$(BUILD))
	@$(call SEED_COSTS,$(ASAN))
	@scripts/stage "tests" ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --repeat until-pass:2
	@scripts/stage "tests (AddressSanitizer)" $(NO_SCREEN) ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS) \
	  --repeat until-pass:2
	@$(MAKE) --no-print-directory test-tsan

bench: build
	@bench/run $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN) $(FUZZ)
