#!/usr/bin/env python3
"""torvik under an address-space limit that the test sets (RLIMIT_AS, as
`ulimit -v` does): the BLAS threads fit the limit, so an empty program starts
and a 300x300 product ends, the programs it starts see the environment it was
given, a product whose operands fill the limit ends, and memory that still
runs out is the engine's out-of-memory error.
Each run has a time bound: a hang is a failure, not a stuck test.

    address_limit_test.py TORVIK PROCESSORS_PRELOAD

PROCESSORS_PRELOAD is a library that, preloaded, makes torvik see as many
processors as ORVIK_TEST_PROCESSORS says: the threads of a machine with many
processors fit the limit too.
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

TORVIK = None
PRELOAD = None
LIMITS_MB = (2048, 1024, 512)


def run(cwd, program, limit_mb):
    with open(os.path.join(cwd, "prog.ov"), "w") as f:
        f.write(program)
    limit = limit_mb << 20

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    # None of the shell's BLAS counts: the library's own count is one
    # thread per processor.
    env = {k: v for k, v in os.environ.items()
           if k not in ("OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS")}
    return subprocess.run([TORVIK, "-nj", "-b", "prog.ov"], cwd=cwd, capture_output=True,
                          text=True, timeout=30, preexec_fn=limited, env=env,
                          stdin=subprocess.DEVNULL)


class AddressLimit(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="address_limit.")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_programs_end_under_each_limit(self):
        product = "a = rndu(300, 300);\nb = a * a';\nprint rows(b) ~ cols(b);\n"
        for limit in LIMITS_MB:
            with self.subTest(limit=limit):
                empty = run(self.dir, "", limit)
                self.assertEqual(empty.returncode, 0, empty.stderr)
                done = run(self.dir, product, limit)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("300.00000        300.00000", done.stdout)
                # The count that was fitted at start is not handed on.
                env = run(self.dir, 'print envget("OPENBLAS_NUM_THREADS") $== "";\n', limit)
                self.assertIn("1.0000000", env.stdout, env.stderr)

    def test_memory_that_runs_out_is_an_engine_error(self):
        # Half of what is left taken by data, then a product (whose BLAS work
        # buffer was taken at start), then a matrix that cannot fit.
        program = ("y = zeros(1500, 10000);\na = rndu(300, 300);\nb = a * a;\n"
                   "print rows(b);\nx = zeros(40000, 40000);\nprint \"not reached\";\n")
        r = run(self.dir, program, 512)
        self.assertIn("300.00000", r.stdout)
        self.assertIn("G0030 : Insufficient memory", r.stdout + r.stderr)
        self.assertNotIn("not reached", r.stdout)

    def test_products_that_fill_the_limit_end(self):
        # Operands of 200 MB each and their product under the default BLAS
        # threads: a library thread that started late once mapped its work
        # buffer only then, when the data had taken the room, and waited for
        # ever. Under 1.5 GB the product ends with its value or with the
        # engine's out-of-memory error, under 3 GB with its value.
        program = ("a = rndu(5000, 5000);\nb = a * a';\n"
                   "print abs(b[1, 1] - a[1, .] * a[1, .]') < 1e-6;\n")
        with open(os.path.join(self.dir, "fill.ov"), "w") as f:
            f.write(program)
        env = {k: v for k, v in os.environ.items()
               if k not in ("OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS")}
        for processors in (None, 64):
            run_env = dict(env)
            if processors:
                run_env.update(LD_PRELOAD=PRELOAD, ORVIK_TEST_PROCESSORS=str(processors))
            for limit_kb in (1500000, 3000000):
                with self.subTest(limit_kb=limit_kb, processors=processors):
                    try:
                        r = subprocess.run(
                            ["bash", "-c", f'ulimit -v {limit_kb} && exec "$0" -nj -b fill.ov',
                             TORVIK], cwd=self.dir, capture_output=True, text=True, timeout=60,
                            env=run_env, stdin=subprocess.DEVNULL)
                    except subprocess.TimeoutExpired:
                        self.fail(f"the product hangs under ulimit -v {limit_kb}")
                    out = r.stdout + r.stderr
                    if limit_kb < 3000000 and "G0030 : Insufficient memory" in out:
                        continue
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertIn("1.0000000", r.stdout, out)
                    self.assertNotIn("G0030", out)

    def test_threadfor_tasks_fit_the_limit(self):
        # Each task's product takes a BLAS work buffer of its own: under
        # `ulimit -v` the tasks that run at once are as many as there is room
        # for. b[1, 1] of task i is 300 i^2, so the sum is 300 * 32 * 33 * 65 / 6.
        with open(os.path.join(self.dir, "tasks.ov"), "w") as f:
            f.write("s = zeros(32, 1);\nthreadfor i(1, 32, 1);\n  a = ones(300, 300) * i;\n"
                    "  b = a * a';\n  s[i] = b[1, 1];\nthreadendfor;\nprint sumc(s);\n")
        env = {k: v for k, v in os.environ.items()
               if k not in ("OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS")}
        # The machine's own processors, then as many as large machines have
        # (each task thread of its own then), and stacks of 64 MB.
        for processors, stack_kb in ((None, None), (64, None), (192, None), (64, 65536)):
            run_env = dict(env)
            if processors:
                run_env.update(LD_PRELOAD=PRELOAD, ORVIK_TEST_PROCESSORS=str(processors))
            stack = f"ulimit -s {stack_kb} && " if stack_kb else ""
            for limit_kb in (2000000, 1900000, 1000000):
                with self.subTest(limit_kb=limit_kb, processors=processors, stack_kb=stack_kb):
                    try:
                        r = subprocess.run(
                            ["bash", "-c",
                             f'{stack}ulimit -v {limit_kb} && exec "$0" -nj -b tasks.ov',
                             TORVIK], cwd=self.dir, capture_output=True, text=True, timeout=60,
                            env=run_env, stdin=subprocess.DEVNULL)
                    except subprocess.TimeoutExpired:
                        self.fail(f"the threadfor loop hangs under ulimit -v {limit_kb}")
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertIn("3432000.0", r.stdout, r.stderr)
                    self.assertNotIn("G0030", r.stdout + r.stderr)


if __name__ == "__main__":
    TORVIK = sys.argv.pop(1)
    PRELOAD = sys.argv.pop(1)
    unittest.main(verbosity=1)
