// A service worker for hosts that cannot send the two headers that isolate
// the page (Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy, which
// the renderers' web workers need): it adds them to every response of the
// page's own origin. page.js registers it only where the page is not isolated
// already, and reloads once when it takes over.
'use strict';
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (new URL(request.url).origin !== self.location.origin) return;
  // A request the cache alone may answer cannot be made with another mode.
  if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
  event.respondWith(fetch(request).then((response) => {
    if (response.status === 0) return response;
    const headers = new Headers(response.headers);
    headers.set('Cross-Origin-Opener-Policy', 'same-origin');
    headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
    headers.set('Cross-Origin-Resource-Policy', 'same-origin');
    return new Response(response.body, {
      status: response.status, statusText: response.statusText, headers,
    });
  }));
});
