// Keeps one build of the site for visits without a network. The build writes
// its version and file list in place of the two names below; each build has
// a cache of its own, so a page never mixes the files of two builds.
"use strict";
const version = "SUNTAN_VERSION";
const files = SUNTAN_FILES;
const cacheName = "suntan-" + version;

self.addEventListener("install", (event) => {
  // The page has just downloaded these: they come from the browser's cache.
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("suntan-") && n !== cacheName)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  // The page itself, whatever its query (?autoplay=1), is this build's page.
  const lookup = request.mode === "navigate" ? caches.match("./", { cacheName }) : caches.match(request, { cacheName });
  event.respondWith(lookup.then((cached) => cached || fetch(request)));
});
