# Build settings compiled into one generated header (see src/base/BuildConfig.h.in).
set(QUORVEL_BUNDLE_ID "app.quorvel.mac" CACHE STRING "Bundle identifier; one ending in .dev marks a development build")
set(QUORVEL_SHORT_VERSION "${PROJECT_VERSION}" CACHE STRING "Short version string shown to the user and sent to the backend")
set(QUORVEL_API_BASE_URL "https://api.quorvel.app/" CACHE STRING "Base URL of the backend API")
set(QUORVEL_SITE_ORIGIN "https://quorvel.app" CACHE STRING "Origin of the web site")
set(QUORVEL_SUPPORT_CHAT_URL "https://t.me/quorvel_support" CACHE STRING "Fixed support-chat link")
set(QUORVEL_UPDATE_FEED "" CACHE STRING "Update feed URL; empty means no updater")
