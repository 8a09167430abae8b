#!/usr/bin/env python3
# scripts/web.sh's web server for build-web/, on 127.0.0.1:
#   web-serve.py check PORT       takes the port and lets it go again, so that
#                                 a taken port is told before the build
#   web-serve.py serve PORT DIR   serves DIR until Ctrl+C
# Either says in one line why the port cannot be had (exit 1), not with
# Python's traceback.
import errno, functools, http.server, sys
mode, port = sys.argv[1], int(sys.argv[2])
handler = http.server.SimpleHTTPRequestHandler
if mode == "serve":
    handler = functools.partial(handler, directory=sys.argv[3])
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as e:
    if e.errno == errno.EADDRINUSE:
        print(f"web.sh: port {port} is taken; choose another: scripts/web.sh serve {port + 1 if port < 65535 else 8000}",
              file=sys.stderr)
    else:
        print(f"web.sh: cannot serve on port {port}: {e.strerror}; choose another", file=sys.stderr)
    sys.exit(1)
if mode == "check":
    sys.exit(0)
print(f"serving {sys.argv[3]}: open http://127.0.0.1:{port}/ (Ctrl+C stops)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
