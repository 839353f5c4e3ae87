"""Helpers shared by the end-to-end tests of the listing commands (`list`, `cdn`, `languages`)."""

from __future__ import annotations

QUIET = {"_PARLENTO_QUIET": "1"}  # no banner, no colours, errors on standard error
CDN = "https://cdn.parlento.example/"
INVALID = "Validation data downloaded from the Parlento servers are invalid."
NOT_FOUND = "Data cannot be found. Is your project/tag published?"
UNAUTHORISED = "Authorization failed! Check your read and write keys."
READ_KEY_MISSING = ("Please provide readKey in your configuration file `parlento.json`, in key file or on the "
                    "command line.")
WRITE_KEY_MISSING = ("Please provide writeKey in your configuration file `parlento.json`, in key file or on the "
                     "command line.")
# The closing notes under _PARLENTO_QUIET: the error-styled heading goes to standard error, the rest to standard
# output.
NOTES_OUT = ("\n-----\n\n"
             " - data on CDN may be available with delays due to publishing and caching\n"
             " - data on CDN may not be available for projects published too long ago\n"
             " - CDN is paid feature; see Online Services in the Parlento marketplace\n")
NOTES_ERR = "\nPlease note:\n"

_OWN = ("authorization", "x-parlento-cli-version")


def own_headers(request) -> list[tuple[str, str]]:
    """The request's authorisation, version and X-Parlento-* headers, in sending order."""
    return [(name, value) for name, value in request.headers.items()
            if name.lower() in _OWN or name.lower().startswith("x-parlento-")]


def file_entry(service_file: str, cdn_uri: str, language: str, region: str = "", script: str = "",
               **fields) -> dict:
    """One entry of a project description's `files`, complete enough to decode."""
    entry = {"appendId": 1, "parlentoFile": service_file, "parlentoCdnUri": cdn_uri, "types": ["json"],
             "file": "a.json", "path": "", "library": "", "module": "", "buildType": "",
             "productFlavors": [], "groups": [], "language": language, "region": region, "script": script,
             "langName": language, "langNameEn": language, "langRtl": False, "langParlentoId": 1}
    entry.update(fields)
    return entry


def project(files: list[dict], cdn_json: str = "", cdn_js: str = "", **fields) -> dict:
    """A project description with the given files and content-delivery metadata paths."""
    description = {"projectId": "p-1", "projectUrl": "/projects/shop", "projectCdnJson": cdn_json,
                   "projectCdnJs": cdn_js, "baseLangId": 1, "baseLang": "en", "files": files}
    description.update(fields)
    return description
