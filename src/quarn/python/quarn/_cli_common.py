"""Pieces every part of the `quarn` command shares: its error, and the
report of a run (progress and warning lines, the time of each stage)."""
import contextlib
import sys
import time

# Exit codes: a problem of the input or the options, and a failure of the
# library itself.
BAD_INPUT = 2
FAILURE = 1


class CommandError(Exception):
    """A problem the user can fix, told on one line: the file it concerns
    (or None) and what is wrong with it."""

    def __init__(self, path, problem, code=BAD_INPUT):
        super().__init__(problem)
        self.path = path
        self.problem = problem
        self.code = code

    def __str__(self):
        return f"{self.path}: {self.problem}" if self.path else self.problem


class Report:
    """Progress lines on stderr, each with the time since the start (none
    when quiet), warnings on stderr (always), and the time of each stage."""

    def __init__(self, quiet=False, stream=None):
        self.quiet = quiet
        self.stream = stream or sys.stderr
        self.start = time.perf_counter()
        self.stages = []
        self.warnings = []

    def elapsed(self):
        return time.perf_counter() - self.start

    def progress(self, message):
        if not self.quiet:
            print(f"[{self.elapsed():7.2f} s] {message}", file=self.stream,
                  flush=True)

    def warn(self, message):
        self.warnings.append(message)
        print(f"quarn: warning: {message}", file=self.stream, flush=True)

    @contextlib.contextmanager
    def stage(self, name, message):
        """Times the work of the with-block as stage `name`, announced by a
        progress line."""
        self.progress(message)
        begin = time.perf_counter()
        try:
            yield
        finally:
            self.stages.append((name, time.perf_counter() - begin))
