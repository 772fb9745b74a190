#!/usr/bin/env python3
"""Serves the web page (build-web/site/) on 127.0.0.1 and prints its address.

The page is cross-origin isolated (the two headers below), which lets it run
the renderers on a pool of web workers; with --no-isolation it is not, and the
page falls back to one thread.
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def __init__(self, *args, isolate, quiet, **kwargs):
        self.isolate = isolate
        self.quiet = quiet
        super().__init__(*args, **kwargs)

    def send_head(self):
        # No hidden file or folder is served.
        if any(part.startswith(".") for part in self.path.split("?")[0].split("/")):
            self.send_error(404)
            return None
        return super().send_head()

    def end_headers(self):
        if self.isolate:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", nargs="?", default="build-web/site")
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--no-isolation", action="store_true",
                        help="leave out the isolation headers (one thread)")
    parser.add_argument("--quiet", action="store_true", help="log no requests")
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder,
                                isolate=not args.no_isolation, quiet=args.quiet)
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
