"""`python3 -m quarn`: the quarn command (see quarn.cli)."""
import sys

from .cli import main

sys.exit(main())
