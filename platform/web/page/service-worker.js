// Keeps the site's files as one set, so that the page starts and plays with no network, and a
// new build replaces the whole set at once. The build (scripts/web-version.py, run by
// scripts/build-web.sh) writes the two lines below: the build's version, computed from its
// files' contents, and each file with its SHA-256. As it stands in the source tree the
// worker keeps nothing.
const version = 'unbuilt';
const files = {};

const cacheName = `quellmar-${version}`;
const scope = new URL(self.registration.scope);

const hex = (digest) => [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');

// Every file is fetched past the HTTP cache and checked against the build's sum, so the set is
// exactly one build even when a host or proxy still holds an older file. Any failure leaves
// the worker uninstalled, the previous one and its set in place.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    try {
      await Promise.all(Object.entries(files).map(async ([name, sum]) => {
        const response = await fetch(`${name}?v=${version}`, { cache: 'reload' });
        if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
        const bytes = await response.clone().arrayBuffer();
        if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== sum) {
          throw new Error(`${name} is not the one of build ${version}`);
        }
        await cache.put(name, response);
      }));
    } catch (error) {
      await caches.delete(cacheName);
      throw error;
    }
    // Safe to take over pages at once: each page's files follow its own build's tag (below).
    await self.skipWaiting();
  })());
});

// Every other set goes, the scores' storage (not a cache) stays.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('quellmar-') && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page itself comes from the network first, so that a visit with the network plays the
// build the host serves now, and from the set only without one (from the set first, a new
// build would reach the player only at the visit after the one that installed it). Its files
// then follow it: the build tags each of them in index.html with its version
// (Quellmar.js?v=…, the loader the same for the wasm), so a page of this build gets this set,
// and a page of another build (a newer one served before its worker has installed) gets the
// network, never a mix of the two.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate') {
    if (name === '' || name === 'index.html') event.respondWith(page(request));
    return;
  }
  const tag = url.searchParams.get('v');
  if (!Object.hasOwn(files, name) || (tag !== null && tag !== version)) return;
  event.respondWith((async () => (await caches.match(name, { cacheName })) || fetch(request))());
});

// Revalidated past the HTTP cache: an index.html kept there would name the files of an older
// build that the host no longer has.
async function page(request) {
  try {
    return await fetch(request, { cache: 'no-cache' });
  } catch (error) {
    const kept = await caches.match('index.html', { cacheName });
    if (kept) return kept;
    throw error;
  }
}
