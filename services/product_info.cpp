/*
 * Hands out the one product-information object, made on first use.
 */
#include "services/product_info.h"

CProductInfo& CProductInfo::GetInstance() {
  static CProductInfo instance;
  return instance;
}
