#pragma once

// How a CUPS failure becomes the error text of the printer commands. The texts and their codes were
// made for the Windows spooler and the front end gives two codes a meaning of their own: 1801 (no
// such printer) and 5 (access denied). CUPS answers that mean the same take those codes; every
// other failure carries the IPP status of the failed call as a decimal number (for example 1282,
// 0x0502 service-unavailable, when the scheduler is not running), or the HTTP status when IPP
// reports none.
//
//   step                                     CUPS answer                               text
//   list printers      cupsGetDests          no printers and an IPP error              enum:{ipp}
//                                            other than not-found (not-found = none)
//   find the printer   cupsGetNamedDest      unknown printer                           open:1801
//                                            forbidden, not authenticated/authorised   open:5
//                                            the scheduler unreachable (seen by        open:{ipp}
//                                            listing the printers), anything else
//   create the job     cupsCreateJob         not found / forbidden as above            open:1801 / open:5
//                                            anything else                             startdoc:{ipp}
//   start the data     cupsStartDocument     not 100 Continue                          startdoc:{ipp}
//   send the bytes     cupsWriteRequestData  not 100 Continue                          write:{ipp}
//   close the job      cupsFinishDocument    not successful-ok                         write:{ipp}
//
// A job that failed after it was created is cancelled. The scheduler either takes all the bytes or
// fails, so "write:short:{written}" does not come from CUPS.

namespace qasirola::host::printer {

inline constexpr int PRINTER_NOT_FOUND = 1801;
inline constexpr int ACCESS_DENIED = 5;

// IPP status codes the mapping looks at (RFC 8011).
inline constexpr int IPP_FORBIDDEN = 0x0401;
inline constexpr int IPP_NOT_AUTHENTICATED = 0x0402;
inline constexpr int IPP_NOT_AUTHORIZED = 0x0403;
inline constexpr int IPP_NOT_FOUND = 0x0406;
inline constexpr int IPP_FIRST_ERROR = 0x0400;
inline constexpr int IPP_FIRST_SERVER_ERROR = 0x0500;

// The code of an "open:" failure for an IPP status.
inline int openFailureCode(int ippStatus) {
  if (ippStatus == IPP_NOT_FOUND) return PRINTER_NOT_FOUND;
  if (ippStatus == IPP_FORBIDDEN || ippStatus == IPP_NOT_AUTHENTICATED || ippStatus == IPP_NOT_AUTHORIZED) {
    return ACCESS_DENIED;
  }
  return ippStatus;
}

}  // namespace qasirola::host::printer
